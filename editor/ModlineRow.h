#pragma once

#include "core/EngineServices.h"
#include "hosted/ModlineChain.h"
#include "hosted/ModlineRowFront.h"
#include "hosted/ModlineRowModel.h"
#include "editor/ModlineForm.h"
#include "editor/ModlineWidgets.h"
#include "widgets/StyleSheets.h"

#include <QRadioButton>
#include <QWidget>

#include <memory>

class ModlinePreview;

// What a key's modline row and a nav pad row do alike: writing every edit
// through the row's front, which stores it into the current preset under
// the row's entry names, into the row's model, which hands it to the
// chain; showing what the model
// holds (its settings, mode, menus and port menus) when the row is built
// and whenever the model says it changed; the deletion of the row and the
// previews. The two kinds differ in their form, their entry names, their
// chain's Options and their widgets' Variant.
//
// The row is a view of its ModlineRowModel (model()) and the model's chain,
// which live in the engine (a KeyEngine or the NavEngine) and are recalled,
// switched and refilled there, view or no view, on the engine's thread. The
// row reads only its front (ModlineRowFront), which keeps what the model
// published, and its previews read what the chain publishes. The row writes
// each edit once, through the front into the model; after a recall or a
// refill it only shows what the front holds, with its edits disconnected,
// and pushes nothing back.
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
    // The model's mode.
    QString mode() const;

    // The widgets, every value page set up first.
    const ModlineWidgets &widgets();
    // The form, every value page set up first.
    const Ui_modlineFormBase &formBase();
    // The engine's model and chain, for the wiring and for tests on one
    // thread: the row reads only its front.
    ModlineChain &chain() const { return m_front.engineModel().chain(); }
    ModlineRowModel &model() const { return m_front.engineModel(); }
    const ModlineRowFront &front() const { return m_front; }
    const ModlinePreview &preview() const { return *m_preview; }
    // The owner gathers the six rows' display switches into one exclusive
    // group.
    QRadioButton *displayRadio() const { return m_widgets->displaySwitch(); }

    // Per-preset state the owner saves and restores around every recall,
    // the chain's, for tests on one thread.
    bool toggleState() const { return chain().toggleState(); }
    bool initDone() const { return chain().initDone(); }

    // The row's entry prefix ("key3_modline2_", "nav_modline2_") + field.
    QString entryName(const QString &field) const
    {
        return ModlineRowModel::entryName(m_entryPrefix, field);
    }

public slots:
    void slotConnectElements();
    void slotDisconnectElements();
    // A field edited: its value through the front, which stores it, into
    // the model; the other
    // widgets of the same field show it.
    void slotValueChanged();
    void slotRecallDestinationMenu();
    // Shows what the model holds (after its recall or a refill), edits
    // disconnected around it, so a choice the new menus lose is not stored
    // as an edit.
    void showModel();
    // Rows 1 and 2 are always shown and never act. The row's chain is
    // refreshed at once, so a deleted row goes quiet with its next value.
    void slotDeleteModline(int num, bool disable);

    // The model hands its chain what it holds again; in hosted mode the
    // chain also caches its transform part and announces the source.
    void slotStreamSourceData();
    void slotRawResult();
    // Shows the chain's published output value now.
    void slotDisplayVars();

signals:
    // A value page's fields, channel and port have been set up, on first
    // showing the page, after the row itself was.
    void signalOutputPartBuilt();

protected:
    // The front's model and its chain must outlive the row; so must front.
    ModlineRow(ModlineRowFront &front, const EngineServices &services, QWidget *parent);
    // The same over a front of the row's own.
    ModlineRow(ModlineRowModel &model, const EngineServices &services, QWidget *parent);

    // The widget the row's form is built on.
    QWidget *formHost() const { return m_formHost; }
    // Called by the subclass once its form is built on formHost(): binds the
    // widgets, sizes and places the row, readies the form (empty
    // destination page, raw 0, the row's own numbered enable switch) and
    // shows what the model holds. A value page's fields, channel and port,
    // set up when the page is first shown, are taken in then and connected
    // if the row's edits are.
    void attachForm(Ui_modlineFormBase &form, const ModlineWidgets::Variant &variant, QSize size);

private:
    bool isHosted() const;
    void adoptOutputParts();
    void showMode();

    const int m_modlineIndex;
    const QString m_entryPrefix;
    const EngineServices m_services;
    QWidget *m_formHost;
    Ui_modlineFormBase *m_form = nullptr;
    ModlineRowFront &m_front;
    std::unique_ptr<ModlineWidgets> m_widgets;
    ModlinePreview *m_preview = nullptr;
    bool m_lifetimeConnected = false;
    bool m_editsConnected = false;
};
