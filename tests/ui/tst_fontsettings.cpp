// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the greeting card render with the program's own faces and settings,
// whatever fontconfig is told elsewhere: a FONTCONFIG_FILE of the desktop's or the user's own
// fonts.conf, with full hinting, without antialiasing, or with another face under the name
// "Liberation Sans". fontconfig reads its configuration once per process, so each setting is
// tried in a run of its own, which draws the window and the card at ratios 1 and 2; the
// pictures must match those of a run with no settings of anybody's.

#include "support/FormFixture.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <map>

namespace {

const QString SystemConfiguration =
    QStringLiteral(R"(<include ignore_missing="yes">/etc/fonts/fonts.conf</include>)");

QString fontconfig(const QString &body)
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               "<fontconfig>\n%1\n</fontconfig>\n")
        .arg(body);
}

QString renderingSettings(const QString &edits)
{
    return fontconfig(SystemConfiguration + QStringLiteral("<match target=\"font\">%1</match>").arg(edits));
}

const QString FullHinting =
    QStringLiteral(R"(<edit name="hintstyle" mode="assign"><const>hintfull</const></edit>)");
const QString NoAntialiasing =
    QStringLiteral(R"(<edit name="antialias" mode="assign"><bool>false</bool></edit>)");

// URW's Nimbus Sans, a Helvetica, as the only face, read under the name of the program's
// sans serif. FACES is the folder it is copied to.
const QString AnotherLiberationSans = fontconfig(QStringLiteral(R"(
<dir>FACES</dir>
<cachedir>FACES/cache</cachedir>
<match target="scan">
  <edit name="family" mode="assign"><string>Liberation Sans</string></edit>
</match>)"));
const QString NimbusSans = QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");

// Families a desktop or Qt itself may ask for: a generic one, and one no machine has.
const QStringList AskedFamilies{QStringLiteral("sans-serif"), QStringLiteral("No Such Face")};

// Draws the window and the card into folder, as this program would show them, and writes
// the face each family in AskedFamilies comes out as, one a line.
int draw(int argc, char **argv, const QString &folder)
{
    const std::unique_ptr<QTemporaryFile> configuration = Fonts::usePrivateConfiguration();
    QApplication application(argc, argv);
    FormFixture f;
    QPlainTextEdit *card = f.form->Memo1.get();
    QFile families(folder + QStringLiteral("/families.txt"));
    if (!families.open(QIODevice::WriteOnly))
        return 1;
    for (const QString &family : AskedFamilies)
        families.write(QFontInfo(QFont(family)).family().toUtf8() + '\n');
    const bool saved = f.form->grab().save(folder + QStringLiteral("/window.png")) &&
                       card->grab().save(folder + QStringLiteral("/card.png"));
    return saved ? 0 : 1;
}

} // namespace

class FontSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnAlikeUnderAnyFontSettings_data();
    void drawnAlikeUnderAnyFontSettings();
    void anyFamilyAskedForIsTheBuiltInSans();

private:
    using Pictures = std::pair<QImage, QImage>; // the window and the card

    // The pictures drawn by a run in this environment at this ratio.
    Pictures drawn(QProcessEnvironment environment, int ratio);

    QTemporaryDir m_folder;
    QProcessEnvironment m_plain;
    std::map<int, Pictures> m_reference; // by ratio
};

void FontSettingsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("nobody/fontconfig")));
    m_plain = QProcessEnvironment::systemEnvironment();
    m_plain.remove(QStringLiteral("FONTCONFIG_FILE"));
    m_plain.remove(QStringLiteral("FONTCONFIG_PATH"));
    m_plain.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("nobody")));
    for (int ratio : {1, 2}) {
        m_reference[ratio] = drawn(m_plain, ratio);
        QVERIFY(!m_reference[ratio].first.isNull() && !m_reference[ratio].second.isNull());
    }
}

void FontSettingsTest::drawnAlikeUnderAnyFontSettings_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<bool>("usersOwn"); // ~/.config/fontconfig/fonts.conf rather than FONTCONFIG_FILE
    QTest::addColumn<int>("ratio");
    const QString usersOwn =
        fontconfig(QStringLiteral("<match target=\"font\">%1%2</match>").arg(FullHinting, NoAntialiasing));
    for (int ratio : {1, 2}) {
        QTest::addRow("full hinting at %d", ratio) << renderingSettings(FullHinting) << false << ratio;
        QTest::addRow("no antialiasing at %d", ratio) << renderingSettings(NoAntialiasing) << false << ratio;
        QTest::addRow("another face named Liberation Sans at %d", ratio)
            << AnotherLiberationSans << false << ratio;
        QTest::addRow("the user's own: full hinting, no antialiasing at %d", ratio)
            << usersOwn << true << ratio;
    }
}

void FontSettingsTest::drawnAlikeUnderAnyFontSettings()
{
    QFETCH(QString, configuration);
    QFETCH(bool, usersOwn);
    QFETCH(int, ratio);
    QProcessEnvironment environment = m_plain;
    QString file;
    if (usersOwn) {
        const QString home = m_folder.filePath(QStringLiteral("user"));
        QVERIFY(QDir(home).mkpath(QStringLiteral("fontconfig")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        file = home + QStringLiteral("/fontconfig/fonts.conf");
    } else {
        file = m_folder.filePath(QStringLiteral("fonts.conf"));
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), file);
    }
    const QString faces = m_folder.filePath(QStringLiteral("faces"));
    if (configuration.contains(QStringLiteral("FACES"))) {
        QVERIFY(QDir().mkpath(faces));
        QFile::copy(NimbusSans, faces + QStringLiteral("/NimbusSans-Regular.otf"));
        configuration.replace(QStringLiteral("FACES"), faces);
    }
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(written.write(configuration.toUtf8()) > 0);
    written.close();
    const auto [window, card] = drawn(environment, ratio);
    QCOMPARE(window, m_reference[ratio].first);
    QCOMPARE(card, m_reference[ratio].second);
}

// What Qt draws itself, such as a title bar on Wayland, and the failure box still have a face.
void FontSettingsTest::anyFamilyAskedForIsTheBuiltInSans()
{
    QVERIFY(!drawn(m_plain, 1).first.isNull());
    QFile families(m_folder.filePath(QStringLiteral("drawn/families.txt")));
    QVERIFY(families.open(QIODevice::ReadOnly));
    const QStringList faces = QString::fromUtf8(families.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(faces, QStringList(AskedFamilies.size(), QStringLiteral("Liberation Sans")));
}

FontSettingsTest::Pictures FontSettingsTest::drawn(QProcessEnvironment environment, int ratio)
{
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    const QString folder = m_folder.filePath(QStringLiteral("drawn"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draw"), folder});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return {};
    return {QImage(folder + QStringLiteral("/window.png")), QImage(folder + QStringLiteral("/card.png"))};
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--draw") == 0)
        return draw(1, argv, QString::fromLocal8Bit(argv[2]));
    QApplication application(argc, argv);
    FontSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontsettings.moc"
