/*
 * Builds a key window's modline row over a row model or an owner's front; both constructors share
 * one setup that names the row and attaches its LED form.
 */
#include "editor/Modline.h"

Modline::Modline(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : ModlineRow(model, services, parent)
    , m_keyIndex(front().keyIndex())
{
    setUp();
}

Modline::Modline(ModlineRowFront &front, const EngineServices &services, QWidget *parent)
    : ModlineRow(front, services, parent)
    , m_keyIndex(front.keyIndex())
{
    setUp();
}

void Modline::setUp()
{
    const int keyIndex = m_keyIndex;
    const int modlineIndex = this->modlineIndex();
    // Numbers are one-based: key index 0 and row index 2 give "1_Key_3_Modline".
    setObjectName(QStringLiteral("%1_Key_%2_Modline").arg(keyIndex + 1).arg(modlineIndex + 1));
    m_form.setupUi(formHost(), modlineIndex);
    attachForm(m_form, ModlineWidgets::Variant::keyRow(),
               QSize(Ui_modlineForm::kWidth, Ui_modlineForm::kHeight));
}
