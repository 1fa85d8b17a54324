#include "editor/Modline.h"

Modline::Modline(int keyIndex, int modlineIndex, const EngineServices &services, QWidget *parent)
    : ModlineRow(keyIndex,
                 modlineIndex,
                 QStringLiteral("key%1_modline%2_").arg(keyIndex + 1).arg(modlineIndex + 1),
                 ModlineChain::Options::keyRow(),
                 services,
                 parent)
    , m_keyIndex(keyIndex)
{
    setObjectName(QStringLiteral("%1_Key_%2_Modline").arg(keyIndex + 1).arg(modlineIndex + 1));
    m_form.setupUi(formHost(), modlineIndex);
    attachForm(ModlineWidgets::Variant::keyRow(),
               QSize(Ui_modlineForm::kWidth, Ui_modlineForm::kHeight));
}

void Modline::announceRowSettings()
{
    emit hosted_signalSetLEDMode(modlineIndex(), m_form.ledgreen->currentText(),
                                 m_form.ledred->currentText());
}

void Modline::slotCounterReturn(int i)
{
    chain().slotCounterReturn(i);
}
