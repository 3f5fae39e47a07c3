# make run   - install what is missing, build, start the program (SQLite in the application home)
# make test  - install what is missing, build, run every test on SQLite and a throwaway PostgreSQL server
# make format - format every C++ file with the committed .clang-format (clang-format 14)
# make package - build the Debian package for clerks' PCs (build/mirtpeople_<version>_amd64.deb)
BUILD ?= build
JOBS ?= $(shell nproc)
HOME_DIR ?=

PACKAGES = cmake g++ pkg-config make qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev libsodium-dev \
	qtkeychain-qt6-dev libxlsxwriter-dev zlib1g-dev postgresql fonts-noto-cjk qt6-translations-l10n poppler-utils unzip
# One test types through a real X display (a virtual one, with the X server's test keyboard).
PACKAGES += xvfb xauth libx11-dev libxtst-dev
# The package's dependencies are worked out by dpkg-shlibdeps; its test checks the menu entry.
PACKAGES += dpkg-dev desktop-file-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test package sanitize format clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/MirtManage $(if $(HOME_DIR),--home $(HOME_DIR))

test: build
	tools/with-postgres.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Builds only what the package holds (the tests are built by `make test`).
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target MirtPackaged
	cmake --build $(BUILD) --target package

# Every test once more, built with AddressSanitizer and UndefinedBehaviorSanitizer (for contributors).
SANITIZE_BUILD ?= build-sanitize
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMIRT_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		tools/with-postgres.sh ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The committed .clang-format, as Debian 12's clang-format 14 reads it.
CLANG_FORMAT ?= clang-format-14
format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) -i

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
