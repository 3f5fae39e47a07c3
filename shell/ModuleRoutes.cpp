/*
 * Maps menu keys to the dialogs they open. moduleRoutes lists each key with its window name,
 * modality, preset properties and an initForm flag, and moduleOpener turns a window name into the
 * function that opens it. Openers set through setModuleOpener take precedence over the built-in
 * table; a window found in neither gives an empty ModuleOpener. Some built-in openers copy a route
 * property into a static setter on the form class before opening it, so one form serves several
 * routes with different settings.
 */
#include "shell/ModuleRoutes.h"
#include "personnel/frmPeople.h"
#include "personnel/frmPeopleModify.h"
#include "reports/frmFieldRelation.h"
#include "reports/frmPeopleHmc.h"
#include "reports/frmReportQkyb.h"
#include "reports/frmReportRsyb.h"
#include "reports/frmReportUpdateSelect.h"
#include "reports/frmReportView.h"
#include "reports/frmReportYearSelect.h"
#include "reports/frmTotalChart.h"
#include "salary/frmBxqk.h"
#include "salary/frmMoney.h"
#include "settings/frmCodes.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmMapFieldSturcture.h"
#include "settings/frmMonthDate.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "shell/frmChangePassword.h"
#include "shell/frmFrame.h"
#include "shell/frmRight.h"
#include "shell/frmUser.h"

#include <QHash>

namespace MirtManage {

namespace {

using Props = QList<QPair<QString, QVariant>>;

// A modeless route never carries properties and never sets initForm.
ModuleRoute modeless(const char* key, const char* window) {
    return {key, window, false, {}, false};
}
// Properties and initForm are stored as given; a form reads them back through
// ModuleRoute::property in its opener.
ModuleRoute modal(const char* key, const char* window, Props props = {}, bool initForm = false) {
    return {key, window, true, std::move(props), initForm};
}

// The opener of every window a route names.
const QHash<QString, ModuleOpener>& openers() {
    // Built on first use and shared afterwards. Each key must equal a route's window string
    // exactly, or moduleOpener finds no built-in opener for that route.
    static const QHash<QString, ModuleOpener> openers = {
        {"frmFrame", [](const ModuleRoute& r) { openModuleForm<frmFrame>(r); }},
        {"frmChangePassword", [](const ModuleRoute& r) { openModuleForm<frmChangePassword>(r); }},
        {"frmRight", [](const ModuleRoute& r) { openModuleForm<frmRight>(r); }},
        {"frmUser", [](const ModuleRoute& r) { openModuleForm<frmUser>(r); }},
        {"frmBxqk", [](const ModuleRoute& r) { openModuleForm<frmBxqk>(r); }},
        {"frmTotalChart",
         [](const ModuleRoute& r) {
             // Set on the class before the form opens. A route without the property gives 0,
             // because an invalid QVariant's toInt is 0.
             frmTotalChart::setTotalTypeChart(r.property("TotalTypeChart").toInt());
             openModuleForm<frmTotalChart>(r);
         }},
        {"frmCodes", [](const ModuleRoute& r) { openModuleForm<frmCodes>(r); }},
        {"frmPeopleModify",
         [](const ModuleRoute& r) {
             // Both flags are set on every open, so one route's values never carry over to the
             // next: xzcjry gives IsNew true and IsNewJk false, while xzjkry gives both true.
             frmPeopleModify::setIsNew(r.property("IsNew").toBool());
             frmPeopleModify::setIsNewJk(r.property("IsNewJk").toBool());
             openModuleForm<frmPeopleModify>(r);
         }},
        {"frmMonthDate", [](const ModuleRoute& r) { openModuleForm<frmMonthDate>(r); }},
        {"frmMoney", [](const ModuleRoute& r) { openModuleForm<frmMoney>(r); }},
        {"frmCompanyInfo", [](const ModuleRoute& r) { openModuleForm<frmCompanyInfo>(r); }},
        {"frmWarning", [](const ModuleRoute& r) { openModuleForm<frmWarning>(r); }},
        {"frmRetireAge", [](const ModuleRoute& r) { openModuleForm<frmRetireAge>(r); }},
        {"frmMapFieldSturcture", [](const ModuleRoute& r) { openModuleForm<frmMapFieldSturcture>(r); }},
        {"frmReportRsyb", [](const ModuleRoute& r) { openModuleForm<frmReportRsyb>(r); }},
        {"frmReportYearSelect",
         [](const ModuleRoute& r) {
             // For example, cbqk sets 3 and rsbdhzb sets 4 before the shared year-selection form
             // opens.
             frmReportYearSelect::setPrintReportType(r.property("PrintReportType").toInt());
             openModuleForm<frmReportYearSelect>(r);
         }},
        {"frmPeopleHmc", [](const ModuleRoute& r) { openModuleForm<frmPeopleHmc>(r); }},
        {"frmReportUpdateSelect",
         [](const ModuleRoute& r) {
             // The five report routes differ only in this number, from 1 to 5.
             frmReportUpdateSelect::setSetReportType(r.property("SetReportType").toInt());
             openModuleForm<frmReportUpdateSelect>(r);
         }},
        {"frmReportView", [](const ModuleRoute& r) { openModuleForm<frmReportView>(r); }},
        {"frmFieldRelation", [](const ModuleRoute& r) { openModuleForm<frmFieldRelation>(r); }},
        {"frmPeople", [](const ModuleRoute& r) { openModuleForm<frmPeople>(r); }},
        {"frmReportQkyb", [](const ModuleRoute& r) { openModuleForm<frmReportQkyb>(r); }},
    };
    return openers;
}

QHash<QString, ModuleOpener>& replacedOpeners() {
    // Starts empty; an entry here shadows the built-in opener of the same window until
    // setModuleOpener removes it.
    static QHash<QString, ModuleOpener> openers;
    return openers;
}

} // namespace

QVariant ModuleRoute::property(const QString& name) const {
    // A linear search that returns the first pair with the name; an absent name gives an invalid
    // QVariant.
    for (const auto& [n, v] : properties)
        if (n == name) return v;
    return {};
}

const QList<ModuleRoute>& moduleRoutes() {
    // Several keys may name the same window and differ only in their properties, as the four
    // frmReportYearSelect routes do with PrintReportType 3, 2, 1 and 4.
    static const QList<ModuleRoute> routes = {
        modeless("dmsz", "frmCodes"),
        modal("xsnlsz", "frmMapFieldSturcture"),
        modal("jjxsz", "frmWarning"),
        modal("gssz", "frmCompanyInfo"),
        modal("txnlsz", "frmRetireAge"),
        modal("yfsz", "frmMonthDate"),
        modal("xgmm", "frmChangePassword"),
        modeless("czygl", "frmUser"),
        modeless("bbcy", "frmReportView"),
        modeless("kzmb", "frmFrame"),
        modeless("qxsz", "frmRight"),
        modeless("bbgl", "frmFieldRelation"),
        modal("xzcjry", "frmPeopleModify", {{"IsNew", true}, {"IsNewJk", false}}, true),
        modal("xzjkry", "frmPeopleModify", {{"IsNew", true}, {"IsNewJk", true}}, true),
        modeless("rsxxgl", "frmPeople"),
        modal("gzgl", "frmMoney"),
        modal("bxgl", "frmBxqk"),
        modal("rsybb", "frmReportRsyb"),
        modal("qkybb", "frmReportQkyb"),
        modal("zghmc", "frmPeopleHmc"),
        modal("cbqk", "frmReportYearSelect", {{"PrintReportType", 3}}, true),
        modal("ndgzcqhzb", "frmReportYearSelect", {{"PrintReportType", 2}}, true),
        modal("gzcqfyhzb", "frmReportYearSelect", {{"PrintReportType", 1}}, true),
        modal("rsbdhzb", "frmReportYearSelect", {{"PrintReportType", 4}}, true),
        modal("qyjbqkb_mz", "frmReportUpdateSelect", {{"SetReportType", 4}}),
        modal("jmssyqkb_mz", "frmReportUpdateSelect", {{"SetReportType", 5}}),
        modal("qyjbqkb_sw", "frmReportUpdateSelect", {{"SetReportType", 1}}),
        modal("qyjysszkb_sw", "frmReportUpdateSelect", {{"SetReportType", 2}}),
        modal("qylsfpb_sw", "frmReportUpdateSelect", {{"SetReportType", 3}}),
        modal("zglxtj", "frmTotalChart", {{"TotalTypeChart", 1}}),
        modal("zgzttj", "frmTotalChart", {{"TotalTypeChart", 2}}),
        modal("xltj", "frmTotalChart", {{"TotalTypeChart", 3}}),
        modal("nltj", "frmTotalChart", {{"TotalTypeChart", 4}}),
    };
    return routes;
}

ModuleOpener moduleOpener(const QString& window) {
    // The replaced table is checked first; QHash::value then gives a default-constructed
    // ModuleOpener when the built-in table lacks the window as well.
    if (auto it = replacedOpeners().constFind(window); it != replacedOpeners().constEnd()) return *it;
    return openers().value(window);
}

void setModuleOpener(const QString& window, ModuleOpener opener) {
    // An empty opener removes the replacement, which restores the built-in opener for that window.
    if (opener)
        replacedOpeners().insert(window, std::move(opener));
    else
        replacedOpeners().remove(window);
}

} // namespace MirtManage
