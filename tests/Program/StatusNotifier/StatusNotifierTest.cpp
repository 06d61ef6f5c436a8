// The real `wraithly` binary under a StatusNotifierItem host (the watcher and
// gtk-sni-tray-standalone, or xfce4-panel's tray, started by
// scripts/x11-session --tray sni or --tray xfce4-panel): the item
// registers with the watcher, and the menu it exports over D-Bus
// (com.canonical.dbusmenu), which the host draws, has the menu's rows in order
// with their section headers, enabled flags and the check mark on the stored
// frequency. Choosing through the exported menu reaches the settings file and
// Quit; a left click on the host's icon opens the program's own menu. One run
// for all: a host icon can outlive a program that ends just after it appeared.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "Program/ProgramTestSupport.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

// One row of an exported menu, as GetLayout returns it.
struct ExportedRow {
    int id = 0;
    QVariantMap properties;

    bool isSeparator() const { return properties.value(QStringLiteral("type")).toString() == "separator"; }
    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    // dbusmenu's defaults: a row is enabled and has no toggle unless it says otherwise.
    bool isEnabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
    bool isChecked() const { return properties.value(QStringLiteral("toggle-state"), 0).toInt() == 1; }

    // "---", or the label with "disabled" and "checked" marks.
    std::string line() const {
        if (isSeparator()) return "---";
        std::string text = label().toStdString();
        if (!isEnabled()) text += " (disabled)";
        if (isChecked()) text += " (checked)";
        return text;
    }
};

// The program's item as the watcher lists it: its bus name and object path.
struct RegisteredItem {
    QString service;
    QString path;
};

QDBusMessage callOn(const QString& service, const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QVariant property(const QString& service, const QString& path, const QString& interface, const QString& name) {
    const QDBusMessage reply = callOn(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The entry of RegisteredStatusNotifierItems that belongs to process `pid`.
// Watchers list an item by bus name, optionally followed by its object path.
std::optional<RegisteredItem> registeredItemOf(pid_t pid) {
    const QVariant entries =
        property(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                 QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems"));
    for (const QString& entry : entries.toStringList()) {
        const qsizetype slash = entry.indexOf(QLatin1Char('/'));
        RegisteredItem item{entry.left(slash), slash < 0 ? QStringLiteral("/StatusNotifierItem") : entry.mid(slash)};
        const auto owner = QDBusConnection::sessionBus().interface()->servicePid(item.service);
        if (owner.isValid() && static_cast<pid_t>(owner.value()) == pid) return item;
    }
    return std::nullopt;
}

// The top-level rows of the menu at `menuPath`, as the host would read them.
std::vector<ExportedRow> exportedRows(const RegisteredItem& item, const QString& menuPath) {
    const QDBusMessage reply = callOn(item.service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                      QStringLiteral("GetLayout"), {0, -1, QStringList()});
    std::vector<ExportedRow> rows;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return rows;
    // (revision, (id, properties, [children as variants of (id, properties, children)]))
    const QDBusArgument root = reply.arguments().at(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    root.beginStructure();
    root >> rootId >> rootProperties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        const QDBusArgument childArgument = child.variant().value<QDBusArgument>();
        ExportedRow row;
        childArgument.beginStructure();
        childArgument >> row.id >> row.properties;
        childArgument.endStructure();
        rows.push_back(row);
    }
    root.endArray();
    root.endStructure();
    return rows;
}

std::vector<std::string> lines(const std::vector<ExportedRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.line());
    return out;
}

std::optional<int> idOf(const std::vector<ExportedRow>& rows, const QString& label) {
    for (const auto& row : rows) {
        if (!row.isSeparator() && row.label() == label) return row.id;
    }
    return std::nullopt;
}

// Asks the menu to get ready as a host does before it draws it, then reads it.
std::vector<ExportedRow> openExportedMenu(const RegisteredItem& item, const QString& menuPath) {
    callOn(item.service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("AboutToShow"), {0});
    return exportedRows(item, menuPath);
}

// Chooses a row as a host does when the user clicks it.
void clickExportedRow(const RegisteredItem& item, const QString& menuPath, int id) {
    callOn(item.service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
           {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
}

// Chooses the row with `label` as a host does (reading the menu afresh, then
// clicking) until `chosen` holds. A click in the first second after the item
// appears is sometimes lost inside the program (the click reaches Qt's
// exported item, but the row's command never comes), so a row is clicked
// again, as a user would, when nothing has come of it after a few seconds.
bool choose(const RegisteredItem& item, const QString& menuPath, const QString& label,
            const std::function<bool()>& chosen) {
    return waitUntil(
        [&] {
            if (chosen()) return true;
            const auto id = idOf(openExportedMenu(item, menuPath), label);
            if (!id) return false;
            clickExportedRow(item, menuPath, *id);
            return waitUntil(chosen, 5s);
        },
        30s);
}

std::optional<RegisteredItem> waitForRegisteredItem(const ProgramRun& program) {
    std::optional<RegisteredItem> item;
    waitUntil([&] { return (item = registeredItemOf(program.pid())).has_value(); }, 15s);
    return item;
}

QString menuPathOf(const RegisteredItem& item) {
    return property(item.service, item.path, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu"))
        .value<QDBusObjectPath>()
        .path();
}

// The host is a bar along the top of the screen with its icons at the right
// end; the program's is the only icon in it.
void clickHostIcon(int button) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int width = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels;
    xcb_disconnect(connection);
    run({"xdotool", "mousemove", std::to_string(width - 12), "12", "click", std::to_string(button)});
}

TEST(StatusNotifierItem, ExportsTheMenuWithItsHeadersAndIsPlayedThroughIt) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{.spawnFrequency = "eerie"});
    program.start();
    const auto item = waitForRegisteredItem(program);
    ASSERT_TRUE(item) << "the item registers with the watcher";
    const QString menuPath = menuPathOf(*item);
    ASSERT_FALSE(menuPath.isEmpty()) << "the item names its exported menu";

    const std::vector<std::string> expected = {
        "Challenge (disabled)",
        "Points: 0.00 (disabled)",
        "Begins when the first emoji appears (disabled)",
        "---",
        "Haunting Frequency (disabled)",
        "Poltergeist \u2014 30 seconds",
        "Possessed \u2014 60 seconds",
        "Haunted \u2014 90 seconds",
        "Eerie \u2014 3 minutes (checked)",
        "Ghost Town \u2014 5 minutes",
        "---",
        "Shake the pointer to break the curse (disabled)",
        "---",
        "Wraithly (disabled)",
        "How to Play\u2026",
        "About Wraithly",
        "Check for Updates\u2026",
        "Support Wraithly\u2026",
        "---",
        "Quit Wraithly",
    };
    auto rows = openExportedMenu(*item, menuPath);
    EXPECT_EQ(lines(rows), expected);

    // Choosing a frequency in the host's menu lands in the settings file, and
    // the next opening marks it.
    EXPECT_TRUE(choose(*item, menuPath, QStringLiteral("Poltergeist \u2014 30 seconds"),
                       [&] { return program.setting("spawnFrequency") == "poltergeist"; }))
        << "stored: " << program.setting("spawnFrequency").toStdString();
    rows = openExportedMenu(*item, menuPath);
    std::vector<std::string> checked;
    for (const auto& row : rows) {
        if (row.isChecked()) checked.push_back(row.label().toStdString());
    }
    EXPECT_EQ(checked, std::vector<std::string>{"Poltergeist \u2014 30 seconds"});

    // Both hosts send Activate on a left click; the program answers with its
    // own menu at the pointer. The host draws the icon a
    // little after the item registers, so click until the menu shows.
    ProgramWindows windows;
    const bool opened = waitUntil(
        [&] {
            clickHostIcon(1);
            return waitUntil([&] { return windows.hasPopupMenu(); }, 2s);
        },
        20s);
    EXPECT_TRUE(opened) << "a left click opens the menu";
    pressKeys({"Escape"});
    EXPECT_TRUE(waitUntil([&] { return !windows.hasPopupMenu(); }, 5s));

    // Quit through the host's menu ends the program cleanly. Every opening
    // rebuilds the rows, so the host reads them afresh.
    EXPECT_TRUE(choose(*item, menuPath, QStringLiteral("Quit Wraithly"), [&] { return !program.isRunning(); }));
    EXPECT_EQ(program.waitForExit(15s), std::optional<int>(0));
    EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("poltergeist"));
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

}  // namespace
}  // namespace wraithly
