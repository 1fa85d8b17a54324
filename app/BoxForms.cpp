/*
 * Builds the widgets of the overlay boxes by hand at fixed pixel positions, filling the members of
 * the uic form classes. Each setupUi first names, sizes and styles the panel through preparePanel.
 * The firmware and about boxes then add a pair of nested frames through warningFrames and place
 * their children in the inner frame. Each setupUi ends by calling its retranslateUi, which sets
 * the texts through the member pointers just made. Most labels and buttons take no focus.
 */
#include "app/BoxForms.h"

#include "app/AppStyle.h"
#include "widgets/FormParts.h"

namespace {

// A panel paints its style-sheet background only as a styled widget.
void preparePanel(QWidget *form,
                  const char *name,
                  int width,
                  int height,
                  const QString &title,
                  const QString &styleSheet)
{
    // The name must be set because the sheet's #name rules select the panel by it.
    form->setObjectName(QLatin1String(name));
    // warningFrames reads this size back for the outer frame, so preparePanel must run first.
    form->resize(width, height);
    // Every caller passes an empty title, and retranslateUi sets the real one later.
    form->setWindowTitle(title);
    form->setAttribute(Qt::WA_StyledBackground, true);
    form->setStyleSheet(styleSheet);
}

// The firmware and about boxes: an outer raised frame filling the panel and
// an inner transparent frame at (8, 8) that holds the widgets.
void warningFrames(QWidget *form,
                   QFrame *&outer,
                   QFrame *&inner,
                   int innerWidth,
                   int innerHeight,
                   bool roundedInner)
{
    // The outer frame takes the panel's current size, so it fills it exactly.
    outer =
        FormParts::raisedPanel(form, "warningFrame", QRect(0, 0, form->width(), form->height()));
    // The 8 px offset leaves a margin around the inner frame. For the about box, the panel is 240
    // by 137 and the inner frame is 224 by 121: 8 + 224 + 8 = 240 and 8 + 121 + 8 = 137.
    inner = FormParts::raisedPanel(outer, "warningSubFrame", QRect(8, 8, innerWidth, innerHeight));
    // The inner frame drops its own border and background, so only the outer frame's 4 px blue
    // border from the sheet shows. Only the progress box asks for square corners.
    inner->setStyleSheet(roundedInner ? QStringLiteral("QFrame#warningSubFrame { background: "
                                                       "transparent; border: none; "
                                                       "border-radius: 4px; }")
                                      : QStringLiteral("QFrame#warningSubFrame { background: "
                                                       "transparent; border: none; }"));
}

// Without a sheet, the label keeps the panel's QLabel rule.
QLabel *label(QWidget *parent,
              const char *name,
              const QRect &geometry,
              Qt::Alignment alignment,
              const QString &styleSheet = QString())
{
    QLabel *widget = FormParts::label(parent, name, geometry);
    widget->setAlignment(alignment);
    widget->setFocusPolicy(Qt::NoFocus);
    // An empty sheet is simply not applied.
    if (!styleSheet.isEmpty())
        widget->setStyleSheet(styleSheet);
    return widget;
}

// Any button class that FormParts::named accepts works here. Without focus, neither tab nor a
// click gives these buttons keyboard focus, but clicks still trigger them.
template <typename Button> Button *button(QWidget *parent, const char *name, const QRect &geometry)
{
    Button *widget = FormParts::named(new Button(parent), name, geometry);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// The shared alignments: centred for titles, right for captions, and left for the values beside
// them.
const Qt::Alignment kCentred = Qt::AlignCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Used for the "Expected:" and "Found:" captions, with plainSheet used for their values.
QString boldSheet()
{
    return QStringLiteral("font: bold 10px;");
}

QString plainSheet()
{
    return QStringLiteral("font: 10px;");
}

} // namespace

// The helper is called as ::label because the member named label hides it inside these methods.
void Ui_saveAsDialogForm::setupUi(QWidget *form)
{
    preparePanel(form, "saveAsDialogForm", 150, 113, QString(), AppStyle::saveAsBox());
    label = ::label(form, "label", QRect(19, 8, 113, 28), kCentred);
    // Rich text is needed because retranslateUi sets HTML with an inline font.
    label->setTextFormat(Qt::RichText);
    // This is the only widget in these boxes left with its default focus policy, so the user can
    // type a name.
    name = new QLineEdit(form);
    name->setObjectName(QStringLiteral("name"));
    name->setGeometry(19, 44, 113, 22);
    cancel = button<QToolButton>(form, "cancel", QRect(24, 80, 46, 22));
    save = button<QToolButton>(form, "save", QRect(81, 80, 46, 22));
    // This comes last because it writes through the member pointers created above.
    retranslateUi(form);
}

void Ui_saveAsDialogForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Save As..."));
    // The span sets the family and the 10 px size inline on top of the sheet's QLabel rule.
    label->setText(QStringLiteral("<html><head/><body><p><span style=\" font-family:'Futura'; "
                                  "font-size:10px;\">What's my name?</span></p></body></html>"));
    name->setToolTip(QStringLiteral("You shall be called..."));
    cancel->setText(QStringLiteral("CANCEL"));
    cancel->setToolTip(
        QStringLiteral("I've changed my mind. <br>I don't want a new preset. Not yet..."));
    save->setText(QStringLiteral("SAVE AS"));
    save->setToolTip(QStringLiteral("Saves a shiny, new preset."));
}

void Ui_deleteDialogForm::setupUi(QWidget *form)
{
    preparePanel(form, "deleteDialogForm", 250, 94, QString(), AppStyle::deleteBox());
    label = ::label(form, "label", QRect(20, 10, 210, 16), kCentred);
    label_2 = ::label(form, "label_2", QRect(20, 26, 210, 16), kCentred);
    // Rich text is needed for the underlined "cannot" in the HTML below.
    label_2->setTextFormat(Qt::RichText);
    cancel = button<QToolButton>(form, "cancel", QRect(20, 50, 100, 26));
    delete_2 = button<QToolButton>(form, "delete_2", QRect(130, 50, 100, 26));
    retranslateUi(form);
}

void Ui_deleteDialogForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Delete Preset"));
    label->setText(QStringLiteral("Are you sure you want to delete this preset?"));
    label_2->setText(QStringLiteral(
        "<html><head/><body><p><span style=\" font-family:'Futura'; font-size:12px;\">You "
        "</span><span style=\" font-family:'Futura'; font-size:12px; "
        "text-decoration: underline;\">cannot</span><span style=\" font-family:'Futura'; "
        "font-size:12px;\"> undo this action.</span></p></body></html>"));
    cancel->setText(QStringLiteral("No. Cancel."));
    cancel->setToolTip(QStringLiteral("\"I've made a huge mistake.\""));
    delete_2->setText(QStringLiteral("Yes. Delete."));
    delete_2->setToolTip(QStringLiteral("\"Exterminate!\""));
}

// The captions sit right-aligned at x 20 to 71, and their values start at x 80.
void Ui_AboutForm::setupUi(QWidget *form)
{
    preparePanel(form, "AboutForm", 240, 137, QString(), AppStyle::aboutBox());
    warningFrames(form, warningFrame, warningSubFrame, 224, 121, true);
    // The title is 12 px here, where the firmware boxes use 10 px.
    label_3 = ::label(warningSubFrame, "label_3", QRect(0, 0, 224, 31), kCentred,
                      QStringLiteral("font: 12px \"Futura\";"));
    label = ::label(warningSubFrame, "label", QRect(20, 40, 51, 16), kRight, boldSheet());
    expected = ::label(warningSubFrame, "expected", QRect(80, 40, 111, 16), kLeft, plainSheet());
    label_2 = ::label(warningSubFrame, "label_2", QRect(20, 60, 51, 16), kRight, boldSheet());
    found = ::label(warningSubFrame, "found", QRect(80, 60, 111, 16), kLeft, plainSheet());
    // The button is centred: (224 - 40) / 2 = 92.
    ok = button<QPushButton>(warningSubFrame, "ok", QRect(92, 90, 40, 20));
    retranslateUi(form);
}

void Ui_AboutForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    label_3->setText(QStringLiteral("About Trevasko Advanced Editor"));
    label->setText(QStringLiteral("Expected:"));
    label_2->setText(QStringLiteral("Found:"));
    ok->setText(QStringLiteral("OK"));
}

void Ui_FwoodDialog::setupUi(QWidget *form)
{
    preparePanel(form, "FwoodDialog", 241, 137, QString(),
                 AppStyle::firmwareBox(QStringLiteral("FwoodDialog")));
    warningFrames(form, warningFrame, warningSubFrame, 224, 121, true);
    label_3 = ::label(warningSubFrame, "label_3", QRect(0, 0, 224, 31), kCentred,
                      QStringLiteral("font: 10px \"Futura\";"));
    label = ::label(warningSubFrame, "label", QRect(20, 30, 51, 16), kRight, boldSheet());
    expected = ::label(warningSubFrame, "expected", QRect(80, 30, 111, 16), kLeft, plainSheet());
    label_2 = ::label(warningSubFrame, "label_2", QRect(20, 50, 51, 16), kRight, boldSheet());
    // Unlike expected, this label gets no sheet of its own and takes the panel's 10 px QLabel
    // rule.
    found = ::label(warningSubFrame, "found", QRect(80, 50, 111, 16), kLeft);
    cancel = button<QPushButton>(warningSubFrame, "cancel", QRect(59, 90, 51, 20));
    update = button<QPushButton>(warningSubFrame, "update", QRect(120, 90, 51, 20));
    retranslateUi(form);
}

void Ui_FwoodDialog::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    label_3->setText(QStringLiteral("Your firmware is out of date."));
    label->setText(QStringLiteral("Expected:"));
    label_2->setText(QStringLiteral("Found:"));
    cancel->setText(QStringLiteral("CANCEL"));
    cancel->setToolTip(QStringLiteral("I don't care! I don't want to update!"));
    update->setText(QStringLiteral("UPDATE"));
}

void Ui_UpdateFirmwareForm::setupUi(QWidget *form)
{
    preparePanel(form, "UpdateFirmwareForm", 241, 129, QString(),
                 AppStyle::firmwareBox(QStringLiteral("UpdateFirmwareForm")));
    warningFrames(form, warningFrame, warningSubFrame, 224, 113, true);
    label_3 = ::label(warningSubFrame, "label_3", QRect(0, 0, 224, 31), kCentred,
                      QStringLiteral("font: 10px \"Futura\";"));
    // The message is split over this label and label_5, both centred across the full 224 px width.
    label_4 = ::label(warningSubFrame, "label_4", QRect(0, 27, 224, 21), kCentred);
    label_5 = ::label(warningSubFrame, "label_5", QRect(0, 40, 224, 21), kCentred);
    cancel = button<QPushButton>(warningSubFrame, "cancel", QRect(55, 80, 51, 20));
    update = button<QPushButton>(warningSubFrame, "update", QRect(115, 80, 51, 20));
    retranslateUi(form);
}

void Ui_UpdateFirmwareForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    label_3->setText(QStringLiteral("Update/Reload firmware?"));
    label_4->setText(QStringLiteral("This will reload the factory presets"));
    label_5->setText(QStringLiteral("to your Trevasko"));
    cancel->setText(QStringLiteral("CANCEL"));
    cancel->setToolTip(QStringLiteral("\"I've made a huge mistake.\""));
    update->setText(QStringLiteral("UPDATE"));
    update->setToolTip(QStringLiteral("\"Make it so.\""));
}

void Ui_FwProgressForm::setupUi(QWidget *form)
{
    preparePanel(form, "FwProgressForm", 238, 78, QString(), AppStyle::firmwareProgressBox());
    // This is the one box with an unrounded inner frame.
    warningFrames(form, warningFrame, warningSubFrame, 221, 61, false);
    // A y of -1 raises the text by one pixel, as the complete box does too.
    found = ::label(warningSubFrame, "found", QRect(0, -1, 221, 31), kCentred, plainSheet());
    progressBar = new QProgressBar(warningSubFrame);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // The bar is centred in the 221 px frame: (221 - 181) / 2 = 20.
    progressBar->setGeometry(20, 30, 181, 23);
    // With its text hidden, the bar shows progress only through its chunk, which the progress
    // sheet colours blue.
    progressBar->setTextVisible(false);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setFocusPolicy(Qt::NoFocus);
    retranslateUi(form);
}

void Ui_FwProgressForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    found->setText(QStringLiteral("Updating Firmware..."));
}

void Ui_FwUpdateCompleteForm::setupUi(QWidget *form)
{
    preparePanel(form, "FwUpdateCompleteForm", 188, 97, QString(),
                 AppStyle::firmwareBox(QStringLiteral("FwUpdateCompleteForm")));
    // This is the narrowest box: 8 + 171 + 9 = 188 across.
    warningFrames(form, warningFrame, warningSubFrame, 171, 81, true);
    updateComplete = ::label(warningSubFrame, "updateComplete", QRect(0, -1, 171, 31), kCentred);
    updateComplete_2 =
        ::label(warningSubFrame, "updateComplete_2", QRect(0, 20, 171, 31), kCentred);
    // The button is centred: (171 - 40) / 2 = 65.5, rounded to 66.
    ok = button<QPushButton>(warningSubFrame, "ok", QRect(66, 50, 40, 20));
    retranslateUi(form);
}

void Ui_FwUpdateCompleteForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    updateComplete->setText(QStringLiteral("Firmware Update Complete."));
    // The second line sits 21 px below the first, inside the same 171 px width.
    updateComplete_2->setText(QStringLiteral("Please resend presets."));
    ok->setText(QStringLiteral("OK"));
}
