/*
 * Checks one installed prefix from the outside: the test slots read files under
 * ORVETTA_INSTALLED_PREFIX and never start the program. The paths of the desktop entry, icon and
 * metainfo are all built from appId, and the tests then compare what is written inside those files
 * with the same constants, so a file that is renamed without its references, or the reverse,
 * fails. Each slot opens what it needs itself, so they share no state beyond the constants and can
 * run in any order.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

// What one install puts into its prefix: the program and the files through
// which desktops and software centres find it, referring to one another.
class tst_InstalledTree : public QObject
{
    Q_OBJECT

private slots:
    void filesAreInPlace_data();
    void filesAreInPlace();
    void desktopEntryNamesInstalledFiles();
    void metainfoDescribesThisRelease();
    void iconRenders();

private:
    // Joins the path to the prefix without looking at the disk, so the result may name a file that
    // does not exist.
    static QString installed(const QString& relativePath);
    // The keys of the desktop entry's [Desktop Entry] group.
    static QHash<QString, QString> desktopEntry();
};

namespace {

// Has to stay first: the paths below are built from it, and constants in one source file are
// initialised from top to bottom.
const QString appId = QStringLiteral(ORVETTA_APP_ID);
const QString desktopEntryPath = QStringLiteral("share/applications/%1.desktop").arg(appId);
const QString iconPath = QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(appId);
const QString metainfoPath = QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId);

} // namespace

QString tst_InstalledTree::installed(const QString& relativePath)
{
    return QDir(QStringLiteral(ORVETTA_INSTALLED_PREFIX)).filePath(relativePath);
}

QHash<QString, QString> tst_InstalledTree::desktopEntry()
{
    // A file that cannot be opened gives an empty hash, which the caller notices when its first
    // comparison, of Name, fails.
    QFile file(installed(desktopEntryPath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches collecting on or off, so a Name or Exec in a later group,
        // such as one for an extra action, cannot replace that of the main group.
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Qt Test pairs this with filesAreInPlace by the _data suffix and runs that slot once for each
// row.
void tst_InstalledTree::filesAreInPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("program") << QStringLiteral("bin/orvetta-position") << true;
    QTest::newRow("desktop entry") << desktopEntryPath << false;
    QTest::newRow("icon") << iconPath << false;
    QTest::newRow("metainfo") << metainfoPath << false;
    QTest::newRow("manual page") << QStringLiteral("share/man/man1/orvetta-position.1.gz") << false;
    QTest::newRow("copyright") << QStringLiteral("share/doc/orvetta-position/copyright") << false;
    QTest::newRow("changelog") << QStringLiteral("share/doc/orvetta-position/changelog.gz") << false;
}

void tst_InstalledTree::filesAreInPlace()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);

    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath() + " is missing"));
    QVERIFY(file.size() > 0);
    // Compared in both directions: the program has to be executable, and the data files must not
    // be.
    QCOMPARE(file.isExecutable(), executable);
}

// A desktop finds the program and the icon by these names alone.
void tst_InstalledTree::desktopEntryNamesInstalledFiles()
{
    const QHash<QString, QString> entry = desktopEntry();
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Orvetta Position"));
    // Only the first word is the command; an Exec of "orvetta-position %f" would yield
    // "orvetta-position".
    const QString command = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(command, QStringLiteral("orvetta-position"));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + command)).isExecutable());
    // The icon is named without directory or suffix, so it has to equal the base name of the
    // installed SVG.
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId);
    QVERIFY(entry.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QStringLiteral("Education")));
}

void tst_InstalledTree::metainfoDescribesThisRelease()
{
    QFile file(installed(metainfoPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHash<QString, QStringList> texts;
    QStringList releases;
    QXmlStreamReader xml(&file);
    // The loop also ends at a parse error, which is why hasError() is checked before any of the
    // collected texts.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("release"))
            releases += xml.attributes().value(QStringLiteral("version")).toString();
        else if (name == QLatin1String("id") || name == QLatin1String("launchable") || name == QLatin1String("binary"))
            texts[name] += xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Comparing with a list of one element rejects a missing element and a repeated one alike.
    QCOMPARE(texts.value(QStringLiteral("id")), QStringList{appId});
    QCOMPARE(texts.value(QStringLiteral("launchable")), QStringList{QFileInfo(desktopEntryPath).fileName()});
    QCOMPARE(texts.value(QStringLiteral("binary")), QStringList{QStringLiteral("orvetta-position")});
    // Other releases may be listed too; the version being built only has to be among them.
    QVERIFY2(releases.contains(QStringLiteral(ORVETTA_VERSION)),
             qPrintable(QStringLiteral("no release %1 among %2").arg(ORVETTA_VERSION, releases.join(", "))));
}

void tst_InstalledTree::iconRenders()
{
    // The SVG renderer warns about anything it does not understand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Loading happens in the constructor, so the warning filter has to be set before it.
    QSvgRenderer renderer(installed(iconPath));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF().width(), renderer.viewBoxF().height());

    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without the fill, leftover pixels could count as
    // opaque.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    }
    // Only fully opaque pixels count, not antialiased edges: of 48 x 48 = 2304 pixels, at least
    // 1153 are needed.
    QVERIFY2(opaque > image.width() * image.height() / 2, "the icon leaves most of its square empty");
}

// The class is declared in a source file, so its moc output has to be included here as well.
QTEST_MAIN(tst_InstalledTree)
#include "tst_installedtree.moc"
