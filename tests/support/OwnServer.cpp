// A PostgreSQL server of the test program's own, for programs that stop, start or hold up their server
// (linked in through mirt_add_test's OWN_SERVER). It is started before main, from the same server programs
// and by the same script as the shared one (tools/pg-server.sh), and MIRT_TEST_PG_* (MIRT_TEST_PG_CTL
// included) point at it for this process and its children; it is stopped at exit, or by the script's guard
// when the program dies another way. So such a program never stops the shared server, and need not run
// alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool wanted() {
    const char* host = std::getenv("MIRT_TEST_PG_HOST");
    const char* required = std::getenv("MIRT_TEST_REQUIRE_PG");
    return (host && *host) || (required && std::strcmp(required, "1") == 0);
}

class OwnServer {
public:
    OwnServer() {
        // Whatever happens below, no control of another server is left to this program.
        unsetenv("MIRT_TEST_PG_CTL");
        if (!wanted()) return;
        const std::string command = std::string("'" MIRT_PG_SERVER_SCRIPT "' start ") + std::to_string(getpid());
        std::string folder = run(command);
        while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
            folder.pop_back();
        if (folder.rfind("/tmp/mirt-pg.", 0) != 0 || folder.find('\'') != std::string::npos) {
            std::fprintf(stderr, "own test server: not started; the cases that stop a server cannot run\n");
            return;
        }
        FILE* env = std::fopen((folder + "/env").c_str(), "r");
        if (!env) return;
        m_folder = folder;
        char line[4096];
        while (std::fgets(line, sizeof line, env)) {
            line[std::strcspn(line, "\r\n")] = '\0';
            char* equals = std::strchr(line, '=');
            if (!equals || std::strncmp(line, "MIRT_TEST_PG_", 13) != 0) continue;
            *equals = '\0';
            setenv(line, equals + 1, 1);
        }
        std::fclose(env);
    }
    ~OwnServer() {
        if (!m_folder.empty()) run(std::string("'" MIRT_PG_SERVER_SCRIPT "' stop '") + m_folder + "'");
    }

private:
    static std::string run(const std::string& command) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        return pclose(p) == 0 ? out : std::string();
    }

    std::string m_folder;
};

const OwnServer server;

} // namespace
