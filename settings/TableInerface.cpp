#include "settings/TableInerface.h"

#include "settings/SettingsLog.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QVBoxLayout>

namespace {

const QUrl canvasSource(QStringLiteral("qrc:/CalibrationTable.qml"));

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
    setFixedSize(viewSize, viewSize);

    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("PedalLiveTableForm"));
    form->setWindowTitle(QStringLiteral("Form"));
    form->setGeometry(0, 0, viewSize, viewSize);
    auto *layout = new QVBoxLayout(form);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    preferSoftwareSceneGraph();
    view = new QQuickWidget(form);
    view->setResizeMode(QQuickWidget::SizeViewToRootObject);
    view->rootContext()->setContextProperty(QStringLiteral("TableInterface"), this);
    view->setSource(canvasSource);
    layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);

    canvas = view->rootObject();
    if (view->status() != QQuickWidget::Ready || !canvas) {
        canvas = nullptr;
        QStringList errors;
        for (const QQmlError &error : view->errors())
            errors.append(error.toString());
        qCDebug(lcSettings).noquote()
            << QStringLiteral("WARNING: the calibration canvas %1 could not be loaded (%2); "
                              "the pedal page draws no curve")
                   .arg(canvasSource.toString(), errors.join(QStringLiteral("; ")));
    }
    show();
}

// The canvas functions take untyped arguments, so every argument goes as a
// variant. Without a canvas there is nothing to draw on.
void TableInerface::slotDrawTable(float x, float y, float width)
{
    if (canvas)
        QMetaObject::invokeMethod(canvas, "drawBlock", Q_ARG(QVariant, double(x)),
                                  Q_ARG(QVariant, double(y)), Q_ARG(QVariant, double(width)));
}

void TableInerface::slotDrawLinear()
{
    if (canvas)
        QMetaObject::invokeMethod(canvas, "drawLinear");
}

void TableInerface::slotClearTable()
{
    if (canvas)
        QMetaObject::invokeMethod(canvas, "clearBlocks");
}
