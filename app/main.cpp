#include "app/AppLook.h"
#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "midi/MidiServices.h"

#include <QApplication>
#include <QtGlobal>

int main(int argc, char *argv[])
{
    // Each line is the system's text alone, whatever its category and level
    // (QT_MESSAGE_PATTERN still overrides it).
    qSetMessagePattern(QStringLiteral("%{message}"));
    QApplication app(argc, argv);
    AppLook::apply();
    int exitCode = 0;
    {
        // The backend named by TREVASKO_MIDI_BACKEND (ALSA by default). It
        // goes after the editor, so its threads stop only once nothing of
        // the editor can be called back.
        const std::unique_ptr<MidiServices> midi = createMidiServices();
        // The live engine's own thread, so that nothing the window does
        // holds a sensor value behind it. It outlives the editor, which
        // makes the engine on it, destroys the engine there as it goes and
        // then stops and joins it.
        EngineThread engineThread;
        engineThread.start();
        // The editor goes before the Qt application object. Its window is
        // shown before the library is read, which a full library makes long.
        EditorApplication editor(*midi, EngineServices::system(engineThread),
                                 EditorApplication::StartUp::LibraryAfterFirstPaint);
        editor.window().show();
        exitCode = app.exec();
    }
    return exitCode;
}
