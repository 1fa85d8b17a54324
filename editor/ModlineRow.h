#pragma once

#include "core/EngineServices.h"
#include "device/midi/MidiTypes.h"
#include "hosted/ModlineChain.h"
#include "editor/ModlineWidgets.h"
#include "widgets/StyleSheets.h"

#include <QMap>
#include <QRadioButton>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class ModlinePreview;

// What a key's modline row and a nav pad row do alike: storing every edit
// into the current preset under the row's entry names, recalling a preset
// into the form (and, in hosted mode, firing the row's init value), the
// mode, the menus and the port menus, the deletion of the row, the hosted
// refresh of the chain and the previews. The two kinds differ in their
// form, their entry names, their chain's Options and their widgets'
// Variant; a key row also announces its LED modes (announceRowSettings).
//
// The row is a view of its ModlineChain (chain()), which lives in the
// engine (a KeyEngine or the NavEngine) and is connected there: the row
// pushes its settings into the chain after every edit, recall and menu
// refill, fires its init value and shows the chain's previews.
class ModlineRow : public QWidget
{
    Q_OBJECT
public:
    // Rows stand one under another in their window, from y 98.
    static constexpr int kX = 9;
    static constexpr int kFirstY = 98;
    static constexpr int kPitch = 47;

    ~ModlineRow() override;

    int modlineIndex() const { return m_modlineIndex; }
    QString mode() const { return m_mode; }

    const ModlineWidgets &widgets() const { return *m_widgets; }
    ModlineChain &chain() const { return m_chain; }
    const ModlinePreview &preview() const { return *m_preview; }
    // The owner gathers the six rows' display switches into one exclusive
    // group.
    QRadioButton *displayRadio() const { return m_widgets->modlinedisplayenable; }

    // Per-preset state the owner saves and restores around every recall.
    bool toggleState() const { return m_chain.toggleState(); }
    void setToggleState(bool state) { m_chain.setToggleState(state); }
    bool initDone() const { return m_chain.initDone(); }
    void setInitDone(bool done) { m_chain.setInitDone(done); }

    // The row's entry prefix ("key3_modline2_", "nav_modline2_") + field.
    QString entryName(const QString &field) const { return m_entryPrefix + field; }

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
    // The two fills above with the row's edits disconnected around them, so
    // a choice the new lists lose is not stored as an edit.
    void refillMenus(const QStringList &source, const QStringList &dest, const QStringList &table);
    void refillPortMenus(const QMap<QString, MIDIEndpointRef> &ports);
    // Rows 1 and 2 are always shown and never act. The row's chain is
    // refreshed at once, so a deleted row goes quiet with its next value.
    void slotDeleteModline(int num, bool disable);

    // Pushes the row's settings to the chain; in hosted mode the chain also
    // caches their transform part and announces the source.
    void slotStreamSourceData();
    void slotSetTransformValues();
    void slotRawResult();
    // Shows the chain's output value now.
    void slotDisplayVars();

    // The chain's entries, for callers that hold the row.
    void slotTransformSource(int val, int modlineNum, const QString &source);
    void slotStateRecallToggle(int modlineNum, bool state);

signals:
    void signalStoreValue(const QString &name, const QVariant &value, int presetNum);
    void signalCheckSavedState();

protected:
    // The chain must outlive the row.
    ModlineRow(ModlineChain &chain,
               const QString &entryPrefix,
               const EngineServices &services,
               QWidget *parent);

    // The widget the row's form is built on.
    QWidget *formHost() const { return m_formHost; }
    // Called by the subclass once its form is built on formHost(): finds the
    // widgets, sizes and places the row, and readies the form as a fresh
    // row shows it (empty destination page, raw 0, the row's own numbered
    // enable switch).
    void attachForm(const ModlineWidgets::Variant &variant, QSize size);

    // After every edit and every recall has been taken in; a key row
    // announces its LED modes here.
    virtual void announceRowSettings() {}

private:
    bool isHosted() const;
    // What the widgets show, to the chain, without a refresh: the fields it
    // reads as it sends follow every change of the widgets.
    void pushSettings();

    const int m_modlineIndex;
    const QString m_entryPrefix;
    const EngineServices m_services;
    QString m_mode;
    QWidget *m_formHost;
    ModlineChain &m_chain;
    std::unique_ptr<ModlineWidgets> m_widgets;
    ModlinePreview *m_preview = nullptr;
    bool m_lifetimeConnected = false;
};
