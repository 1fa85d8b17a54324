#pragma once

#include "core/EngineServices.h"
#include "device/midi/MidiTypes.h"
#include "editor/ModlineChain.h"
#include "editor/ModlineForm.h"
#include "editor/ModlineWidgets.h"
#include "editor/StyleSheets.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class ModlinePreview;

// One modline row of a key window: the form, storing every edit into the
// current preset, recalling a preset into the form (and, in hosted mode,
// firing the row's init value), the mode, the menus and the port menus, the
// deletion of the row, and the previews of its chain.
//
// The hosted processing is the row's ModlineChain (chain()): the key and
// the main window connect the engine to it, not to the row:
//   cooker.signalTransformSource    -> chain().slotTransformSource
//   chain().signalSetSource         -> cooker.slotSetSource
//   chain().hosted_signalSendModlineOutput -> cooker and LED manager
//   chain().hosted_signalSendParamDisplayOutput -> display manager
//   chain().hosted_signalYIncSet / XIncSet -> cooker
//   chain().hosted_signalCounter    -> the key's counter
//   key's counter value             -> chain().slotCounterReturn
//   chain()'s nine MIDI signals     -> the output formatter
// The row's own signals are the editor's: stores, dirty checks and the LED
// mode announcement.
class Modline : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kX = 9;
    static constexpr int kFirstY = 98;
    static constexpr int kPitch = 47;

    Modline(int keyIndex,
            int modlineIndex,
            const EngineServices &services,
            QWidget *parent = nullptr);
    ~Modline() override;

    int keyIndex() const { return m_keyIndex; }
    int modlineIndex() const { return m_modlineIndex; }
    QString mode() const { return m_mode; }

    Ui_modlineForm &form() { return m_form; }
    const ModlineWidgets &widgets() const { return *m_widgets; }
    ModlineChain &chain() { return m_chain; }
    const ModlinePreview &preview() const { return *m_preview; }
    // The key gathers the six rows' display switches into one exclusive group.
    QRadioButton *displayRadio() const { return m_form.modlinedisplayenable; }

    // Per-preset state the key saves and restores around every recall.
    bool toggleState() const { return m_chain.toggleState(); }
    void setToggleState(bool state) { m_chain.setToggleState(state); }
    bool initDone() const { return m_chain.initDone(); }
    void setInitDone(bool done) { m_chain.setInitDone(done); }

    // "key%1_modline%2_" + field.
    QString entryName(const QString &field) const;

public slots:
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallDestinationMenu();
    void slotRecallPreset(const QVariantMap &preset, const QVariantMap &jsonMasterMapCopy);
    void slotSetMode(const QString &m);
    void
    slotPopulateMenus(const QStringList &source, const QStringList &dest, const QStringList &table);
    void hosted_slotPopulateDeviceMenu(const QMap<QString, MIDIEndpointRef> &externalDevices);
    void slotDeleteModline(int num, bool disable);

    // In hosted mode: re-cache the chain's settings and announce the source.
    void slotStreamSourceData();
    void slotSetTransformValues();
    void slotRawResult();
    // Shows the chain's output value now.
    void slotDisplayVars();

    // The chain's entries, for callers that hold the row.
    void slotTransformSource(int val, int modlineNum, const QString &source);
    void slotCounterReturn(int i);
    void slotStateRecallToggle(int modlineNum, bool state);

signals:
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();
    void hosted_signalSetLEDMode(int modlineNum, const QString &greenMode, const QString &redMode);

private:
    bool isHosted() const;
    void announceLedModes();
    void fireInitValue();

    const int m_keyIndex;
    const int m_modlineIndex;
    QString m_mode;
    StyleSheets m_sheets;
    QWidget *m_formHost;
    ModlineChain m_chain;
    Ui_modlineForm m_form;
    std::unique_ptr<ModlineWidgets> m_widgets;
    ModlinePreview *m_preview = nullptr;
    bool m_lifetimeConnected = false;
};
