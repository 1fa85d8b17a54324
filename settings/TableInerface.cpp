#include "settings/TableInerface.h"

#include "settings/SettingsLog.h"

#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QVBoxLayout>

namespace {

const QUrl kCanvasSource(QStringLiteral("qrc:/CalibrationTable.qml"));

// The canvas is a few flat rectangles, the program's only Qt Quick scene. The
// software scene graph draws it straight into the widget, so the settings
// window needs no graphics context and stays an ordinary widget window. An
// explicit QT_QUICK_BACKEND still chooses. The choice can be made once, before
// the first scene starts.
void preferSoftwareSceneGraph()
{
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace

TableInerface::TableInerface(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kViewSize, kViewSize);

    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("PedalLiveTableForm"));
    form->setWindowTitle(QStringLiteral("Form"));
    form->setGeometry(0, 0, kViewSize, kViewSize);
    auto *layout = new QVBoxLayout(form);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    preferSoftwareSceneGraph();
    m_view = new QQuickWidget(form);
    // The canvas only shows the curve: it takes no key, so the keyboard
    // passes it by.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setResizeMode(QQuickWidget::SizeViewToRootObject);
    m_view->rootContext()->setContextProperty(QStringLiteral("TableInterface"), this);
    m_view->setSource(kCanvasSource);
    layout->addWidget(m_view, 0, Qt::AlignLeft | Qt::AlignTop);

    m_canvas = m_view->rootObject();
    if (m_view->status() != QQuickWidget::Ready || !m_canvas) {
        m_canvas = nullptr;
        QStringList errors;
        for (const QQmlError &error : m_view->errors())
            errors.append(error.toString());
        qCWarning(lcSettings).noquote()
            << QStringLiteral("WARNING: the calibration canvas %1 could not be loaded (%2); "
                              "the pedal page draws no curve")
                   .arg(kCanvasSource.toString(), errors.join(QStringLiteral("; ")));
    }
    show();
}

// The canvas functions take untyped arguments, so every argument goes as a
// variant. Without a canvas there is nothing to draw on.
void TableInerface::slotDrawTable(float x, float y, float width)
{
    if (m_canvas)
        QMetaObject::invokeMethod(m_canvas, "drawBlock", Q_ARG(QVariant, double(x)),
                                  Q_ARG(QVariant, double(y)), Q_ARG(QVariant, double(width)));
}

void TableInerface::slotDrawLinear()
{
    if (m_canvas)
        QMetaObject::invokeMethod(m_canvas, "drawLinear");
}

void TableInerface::slotClearTable()
{
    if (m_canvas)
        QMetaObject::invokeMethod(m_canvas, "clearBlocks");
}
