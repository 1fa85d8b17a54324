#include "editor/Modline.h"

Modline::Modline(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : ModlineRow(model, services, parent)
    , m_keyIndex(model.chain().keyIndex())
{
    const int keyIndex = m_keyIndex;
    const int modlineIndex = model.modlineIndex();
    setObjectName(QStringLiteral("%1_Key_%2_Modline").arg(keyIndex + 1).arg(modlineIndex + 1));
    m_form.setupUi(formHost(), modlineIndex);
    attachForm(m_form, ModlineWidgets::Variant::keyRow(),
               QSize(Ui_modlineForm::kWidth, Ui_modlineForm::kHeight));
}
