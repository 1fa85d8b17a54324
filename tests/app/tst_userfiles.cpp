// The user's files as a user meets them through the window: kept in the
// user's data folder, not the build's bundle; the data folder filled from
// the bundle on the first start, with the factory files or, once, with the
// files an earlier program kept in the bundle; a save into a linked file; a
// preset exported and imported back through the toolkit's own dialogs.

#include "app/AppLook.h"
#include "core/JsonReader.h"
#include "core/ResourcePaths.h"
#include "settings/FactorySettings.h"

#include "../presets/FileSizeLimit.h"
#include "MainWindowFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The user's files, relative to the bundle's Contents folder as an earlier
// program kept them, and to the data folder.
struct UserFile
{
    const char *inBundle;
    const char *inData;
};
const UserFile kUserFiles[] = {
    {"Resources/presets/hosted_trevaskoadvanced.json", "presets/hosted_trevaskoadvanced.json"},
    {"Resources/presets/trevaskoadvanced.json", "presets/trevaskoadvanced.json"},
    {"Resources/presets/hosted_setlist.json", "presets/hosted_setlist.json"},
    {"Resources/presets/setlist.json", "presets/setlist.json"},
    {"Resources/presets/settings.json", "presets/settings.json"},
    {"resources/pedalTable.txt", "pedalTable.txt"},
};

// The editor over its bundle, with a data folder of its own, empty until
// the window starts.
struct UserEditor : Editor
{
    QTemporaryDir data;

    UserEditor() { ResourcePaths::setDataDirOverride(data.path()); }
    ~UserEditor() { ResourcePaths::setDataDirOverride(QString()); }

    QString inData(const QString &name) const { return data.filePath(name); }
    QString inBundle(const QString &name) const { return bundle.filePath(name); }
    QStringList dataFiles() const
    {
        QStringList files;
        for (const UserFile &file : kUserFiles) {
            if (QFileInfo::exists(inData(QLatin1String(file.inData))))
                files << QLatin1String(file.inData);
        }
        return files;
    }
};

// Answers the next modal file dialog with what answer does, once the
// dialog is open.
void whenFileDialogOpens(const std::function<void(QFileDialog &)> &answer)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

// The file names the dialog lists in the folder it shows.
QStringList listedFiles(QFileDialog &dialog)
{
    auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!list)
        return names;
    const QModelIndex folder = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(folder); ++row)
        names << list->model()->index(row, 0, folder).data().toString();
    return names;
}

// Makes another folder the user's home while it lives.
class Home
{
public:
    Home()
        : m_previous(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    ~Home() { qputenv("HOME", m_previous); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

} // namespace

class TestUserFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    // The first start copies the bundle's factory files into the empty data
    // folder; a save then goes there, and the bundle keeps what it ships.
    void theFirstStartSeedsTheDataFolderAndSavesLeaveTheBundleAsItIs()
    {
        UserEditor editor;
        writeBytes(editor.inBundle(QStringLiteral("Resources/presets/settings.json")),
                   JsonWriter().serialize(FactorySettings::document()));
        const QString shipped =
            editor.inBundle(QStringLiteral("Resources/presets/hosted_trevaskoadvanced.json"));
        const QByteArray factory = contentOf(shipped);
        editor.start();
        MainWindowProbe &p = *editor.probe;

        QCOMPARE(
            editor.dataFiles(),
            (QStringList{"presets/hosted_trevaskoadvanced.json", "presets/trevaskoadvanced.json",
                         "presets/hosted_setlist.json", "presets/settings.json"}));
        const QString library =
            editor.inData(QStringLiteral("presets/hosted_trevaskoadvanced.json"));
        QCOMPARE(p.library().libraryPath, library);
        QCOMPARE(p.ui().presetmenu->count(), p.library().slotGetNumPresetsInJson());
        QVERIFY(p.ui().presetmenu->count() > 0);

        p.ui().displayName->setFocus();
        p.ui().displayName->selectAll();
        QTest::keyClicks(p.ui().displayName, QStringLiteral("MINE"));
        QTest::mouseClick(p.ui().save, Qt::LeftButton);
        QVERIFY(contentOf(library).contains("\"MINE\""));
        QCOMPARE(contentOf(shipped), factory);
        // Nothing but the factory files the build put there.
        QCOMPARE(QDir(editor.inBundle(QStringLiteral("Resources/presets"))).entryList(QDir::Files),
                 (QStringList{"hosted_trevaskoadvanced.json", "settings.json",
                              "trevaskoadvanced.json"}));
    }

    // A bundle an earlier program wrote the user's files into hands them
    // over once to an empty data folder, and keeps its own copies; after
    // that the data folder is the user's, whatever the bundle holds.
    void anEarlierBundlesFilesAreTakenOverOnce()
    {
        UserEditor editor;
        QMap<QString, QByteArray> earlier;
        earlier[QLatin1String(kUserFiles[0].inBundle)] = JsonWriter().serialize(
            libraryOf({factoryPreset(QStringLiteral("hosted"), QStringLiteral("Mine"))}));
        earlier[QLatin1String(kUserFiles[2].inBundle)] =
            JsonWriter().serialize(setlistOf({QStringLiteral("Mine")}));
        earlier[QLatin1String(kUserFiles[4].inBundle)] =
            JsonWriter().serialize(FactorySettings::document());
        QByteArray pedal;
        for (int v = 0; v < 128; v += 2)
            pedal.append(char(v));
        earlier[QLatin1String(kUserFiles[5].inBundle)] = pedal;
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            writeBytes(editor.inBundle(it.key()), it.value());
        // What a takeover cut short by a kill left.
        const QString leftover =
            editor.inData(QStringLiteral("presets/settings.json.trevasko-save-QsFkWz"));
        writeBytes(leftover, "{");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: removed .*QsFkWz"));
        editor.start();
        MainWindowProbe &p = *editor.probe;

        QVERIFY(!QFile::exists(leftover));
        for (const UserFile &file : kUserFiles) {
            const QString name = QLatin1String(file.inBundle);
            const QByteArray expected =
                earlier.contains(name) ? earlier[name] : contentOf(editor.inBundle(name));
            QCOMPARE(contentOf(editor.inData(QLatin1String(file.inData))), expected);
            // The bundle's copies are left as they were.
            if (earlier.contains(name))
                QCOMPARE(contentOf(editor.inBundle(name)), earlier[name]);
        }
        QCOMPARE(p.library().presetNames(), QStringList{QStringLiteral("Mine")});
        QCOMPARE(editor.setlist()->getSetlistMap().value(0), QStringLiteral("Mine"));

        // Once: the next start reads the data folder, not the bundle.
        editor.window.reset();
        writeBytes(editor.inBundle(QLatin1String(kUserFiles[0].inBundle)),
                   JsonWriter().serialize(libraryOf(
                       {factoryPreset(QStringLiteral("hosted"), QStringLiteral("Bundle's"))})));
        QFile::remove(editor.inData(QStringLiteral("pedalTable.txt")));
        editor.start();
        QCOMPARE(editor.probe->library().presetNames(), QStringList{QStringLiteral("Mine")});
        QVERIFY(!QFile::exists(editor.inData(QStringLiteral("pedalTable.txt"))));
    }

    // A library file the user linked elsewhere (through two links) takes
    // the saves where the links lead; the links stay, and a copy a killed
    // save left beside the real file goes at the next start.
    void aSaveIntoALinkedLibraryReachesTheRealFile()
    {
        UserEditor editor;
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("my presets.json"));
        const QString hop = elsewhere.filePath(QStringLiteral("current.json"));
        const QString link = editor.inData(QStringLiteral("presets/hosted_trevaskoadvanced.json"));
        QVERIFY(QFile::copy(
            editor.inBundle(QStringLiteral("Resources/presets/hosted_trevaskoadvanced.json")),
            real));
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        QVERIFY(QFile::link(real, hop));
        QVERIFY(QFile::link(hop, link));
        const QString leftover = real + QStringLiteral(".trevasko-save-a1b2c3");
        writeBytes(leftover, "{");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: removed .*a1b2c3"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QVERIFY(!QFile::exists(leftover));
        // The data folder held a file of the user's: the bundle's factory
        // library of the other mode was not copied.
        QVERIFY(!QFileInfo::exists(editor.inData(QStringLiteral("presets/trevaskoadvanced.json"))));

        for (const QString &name : {QStringLiteral("ONE"), QStringLiteral("TWO")}) {
            p.ui().displayName->setFocus();
            p.ui().displayName->selectAll();
            QTest::keyClicks(p.ui().displayName, name);
            QTest::mouseClick(p.ui().save, Qt::LeftButton);
            QVERIFY(QFileInfo(link).isSymLink());
            QVERIFY(QFileInfo(hop).isSymLink());
            QVERIFY(contentOf(real).contains("\"" + name.toLatin1() + "\""));
        }
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::System),
                 (QStringList{"current.json", "my presets.json"}));
    }

    // A disk that fills part-way through a save: the message names the
    // cause as the system gives it, and the file stays as it was.
    void aSaveCutShortByAFullDiskSaysWhy()
    {
        UserEditor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString library = p.library().libraryPath;
        const QByteArray before = contentOf(library);
        QVERIFY(before.size() > 4096);
        p.ui().displayName->setFocus();
        p.ui().displayName->selectAll();
        QTest::keyClicks(p.ui().displayName, QStringLiteral("FULL"));
        {
            // Room for part of the library only.
            FileSizeLimit limit(4096);
            QTest::mouseClick(p.ui().save, Qt::LeftButton);
        }
        auto *message =
            editor.window->findChild<QMessageBox *>(QStringLiteral("saveFailedMessage"));
        QVERIFY(message);
        QCOMPARE(message->informativeText(),
                 QStringLiteral("Writing it failed (%1); the file was left as it was.")
                     .arg(QString::fromLocal8Bit(std::strerror(EFBIG))));
        QCOMPARE(contentOf(library), before);
        QTest::keyClick(message, Qt::Key_Return);
    }

    // Through the toolkit's dialogs: Export starts in the user's home and
    // writes a name typed without the extension with it, so Import, which
    // starts in the folder used last, lists it; the preset comes back.
    void aPresetExportedIsImportedBack()
    {
        Home home;
        UserEditor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString folder = QDir(home.path()).filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = p.library().presetNames().value(0);
        const int before = p.ui().presetmenu->count();
        const auto action = [&](const char *objectName) {
            return editor.window->findChild<QAction *>(QLatin1String(objectName));
        };

        QString startedIn;
        QString proposed;
        whenFileDialogOpens([&](QFileDialog &dialog) {
            startedIn = dialog.directory().absolutePath();
            proposed = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog.setDirectory(folder);
            auto *typed = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            typed->setText(name);
            QTest::keyClick(typed, Qt::Key_Return);
        });
        action("exportPreset")->trigger();
        QCOMPARE(startedIn, home.path());
        QCOMPARE(proposed, name + QStringLiteral(".trevaskopreset"));
        const QString exported = QDir(folder).filePath(name + QStringLiteral(".trevaskopreset"));
        QVERIFY(QFile::exists(exported));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(exported).fileName()});

        QStringList listed;
        whenFileDialogOpens([&](QFileDialog &dialog) {
            startedIn = dialog.directory().absolutePath();
            // The toolkit lists a folder's files as it reads them.
            (void)QTest::qWaitFor([&] { return !listedFiles(dialog).isEmpty(); }, 5000);
            listed = listedFiles(dialog);
            dialog.selectFile(exported);
            QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")),
                            Qt::Key_Return);
        });
        action("importPreset")->trigger();
        QCOMPARE(startedIn, folder);
        QCOMPARE(listed, QStringList{QFileInfo(exported).fileName()});
        QCOMPARE(p.ui().presetmenu->count(), before + 1);
        QCOMPARE(p.library().presetNames().last(), name);
        QCOMPARE(p.ui().presetmenu->currentIndex(), before);
    }
};

QTEST_MAIN(TestUserFiles)
#include "tst_userfiles.moc"
