#include "editor/NavModline.h"

NavModline::NavModline(int modlineIndex, const EngineServices &services, QWidget *parent)
    : ModlineRow(-1,
                 modlineIndex,
                 QStringLiteral("nav_modline%1_").arg(modlineIndex + 1),
                 ModlineChain::Options::navRow(),
                 services,
                 parent)
{
    m_form.setupUi(formHost(), modlineIndex);
    attachForm(ModlineWidgets::Variant::navRow(),
               QSize(Ui_navModlineForm::kWidth, Ui_navModlineForm::kHeight));
}
