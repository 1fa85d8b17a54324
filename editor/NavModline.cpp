#include "editor/NavModline.h"

NavModline::NavModline(ModlineChain &chain, const EngineServices &services, QWidget *parent)
    : ModlineRow(chain,
                 QStringLiteral("nav_modline%1_").arg(chain.modlineIndex() + 1),
                 services,
                 parent)
{
    m_form.setupUi(formHost(), chain.modlineIndex());
    attachForm(ModlineWidgets::Variant::navRow(),
               QSize(Ui_navModlineForm::kWidth, Ui_navModlineForm::kHeight));
}
