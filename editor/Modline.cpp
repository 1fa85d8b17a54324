#include "editor/Modline.h"

Modline::Modline(ModlineChain &chain, const EngineServices &services, QWidget *parent)
    : ModlineRow(chain,
                 QStringLiteral("key%1_modline%2_")
                     .arg(chain.keyIndex() + 1)
                     .arg(chain.modlineIndex() + 1),
                 services,
                 parent)
    , m_keyIndex(chain.keyIndex())
{
    const int keyIndex = m_keyIndex;
    const int modlineIndex = chain.modlineIndex();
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
