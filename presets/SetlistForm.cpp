#include "presets/SetlistForm.h"

#include <QMetaObject>

namespace {
constexpr int rowPitch = 25;
} // namespace

QString Ui_setlistForm::windowStyleSheet()
{
    return QStringLiteral("QWidget {\n"
                          "  background: rgb(60, 60, 60);\n"
                          "  border: 3px solid rgba(0,174,239,255);\n"
                          "}\n"
                          "QLabel {\n"
                          "  background: rgba(0,0,0,0);\n"
                          "  color: white;\n"
                          "  font: 10px \"Futura\";\n"
                          "  border: none;\n"
                          "}\n"
                          "QLabel:hover {\n"
                          "  border: none;\n"
                          "}\n"
                          "QCheckBox {\n"
                          "  font: 10px \"Futura\";\n"
                          "  background: rgba(0,174,239,0);\n"
                          "  color: white;\n"
                          "  padding: 0px 3px 0px 0px;\n"
                          "  border: none;\n"
                          "}\n"
                          "QCheckBox:focus {\n"
                          "  background: rgba(0,174,239,0);\n"
                          "}\n"
                          "QComboBox {\n"
                          "  font: 10px \"Futura\";\n"
                          "  border: 1px solid rgb(0,174,239);\n"
                          "  background: rgb(40, 40, 40);\n"
                          "  color: white;\n"
                          "  padding: 3px 5px 3px 5px;\n"
                          "}\n"
                          "QComboBox QListView {\n"
                          "  background-color: rgb(40, 40, 40);\n"
                          "  border: transparent;\n"
                          "  font: 10px \"Futura\";\n"
                          "  padding-left: 5px;\n"
                          "  min-width: 100px;\n"
                          "}\n"
                          "QComboBox::item:alternate {\n"
                          "  background: rgb(90, 90, 90);\n"
                          "}\n"
                          "QComboBox::item:selected {\n"
                          "  border: 1px solid transparent;\n"
                          "  background: rgb(0,174,239);\n"
                          "}\n"
                          "QComboBox::indicator {\n"
                          "  background-color: transparent;\n"
                          "  selection-background-color: transparent;\n"
                          "  color: transparent;\n"
                          "  selection-color: white;\n"
                          "}\n"
                          "QComboBox::drop-down {\n"
                          "  width: 14px;\n"
                          "  height: 1px;\n"
                          "  subcontrol-origin: margin;\n"
                          "  subcontrol-position: right center;\n"
                          "  border-left-width: 0px;\n"
                          "  border-right-width: 0px;\n"
                          "  border-top-width: 0px;\n"
                          "  border-bottom-width: 0px;\n"
                          "}\n"
                          "QComboBox::down-arrow {\n"
                          "  border: none;\n"
                          "  background: none;\n"
                          "  image: url(:/resources/setlist_combobox_menu_arrows.png);\n"
                          "}\n");
}

QString Ui_setlistForm::enableBoxStyleSheet(int row)
{
    const QString on = QStringLiteral("url(:/resources/setlistWindow_enable%1_on.png)").arg(row);
    const QString off = QStringLiteral("url(:/resources/setlistWindow_enable%1_off.png)").arg(row);
    // A pressed box shows the image of the state a click would lead to.
    return QStringLiteral("QCheckBox {\n"
                          "  color: rgba(255,255,255,0);\n"
                          "  font: 10px \"Futura\";\n"
                          "}\n"
                          "QCheckBox::indicator {\n"
                          "  width: 20px;\n"
                          "  height: 20px;\n"
                          "}\n"
                          "QCheckBox::indicator:unchecked,\n"
                          "QCheckBox::indicator:unchecked:hover,\n"
                          "QCheckBox::indicator:unchecked:focus {\n"
                          "  image: %2;\n"
                          "}\n"
                          "QCheckBox::indicator:unchecked:pressed,\n"
                          "QCheckBox::indicator:unchecked:pressed:focus {\n"
                          "  image: %1;\n"
                          "}\n"
                          "QCheckBox::indicator:checked,\n"
                          "QCheckBox::indicator:checked:focus {\n"
                          "  image: %1;\n"
                          "}\n"
                          "QCheckBox::indicator:checked:pressed,\n"
                          "QCheckBox::indicator:checked:pressed:focus {\n"
                          "  image: %2;\n"
                          "}\n")
        .arg(on, off);
}

void Ui_setlistForm::setupUi(QWidget *setlistForm)
{
    if (setlistForm->objectName().isEmpty())
        setlistForm->setObjectName(QStringLiteral("setlistForm"));
    setlistForm->resize(244, 448);
    setlistForm->setMinimumSize(200, 445);
    setlistForm->setMaximumSize(500, 500);
    setlistForm->setStyleSheet(windowStyleSheet());

    titlelabel = new QLabel(setlistForm);
    titlelabel->setObjectName(QStringLiteral("titlelabel"));
    titlelabel->setGeometry(10, 6, 223, 25);
    QFont titleFont(QStringLiteral("Futura"));
    titleFont.setBold(false);
    titleFont.setItalic(false);
    titleFont.setWeight(QFont::Normal);
    titlelabel->setFont(titleFont);
    titlelabel->setStyleSheet(QStringLiteral("QLabel {\n"
                                             "  font: 16px;\n"
                                             "  border-bottom: 2px solid white;\n"
                                             "}\n"));

    for (int i = 0; i < rowCount; ++i) {
        enable[i] = new QCheckBox(setlistForm);
        enable[i]->setObjectName(QStringLiteral("enable%1").arg(i + 1));
        enable[i]->setGeometry(10, 40 + rowPitch * i, 22, 22);
        enable[i]->setStyleSheet(enableBoxStyleSheet(i + 1));
    }
    for (int i = 0; i < rowCount; ++i) {
        setlistmenu[i] = new QComboBox(setlistForm);
        setlistmenu[i]->setObjectName(QStringLiteral("setlistmenu%1").arg(i + 1));
        setlistmenu[i]->setGeometry(37, 38 + rowPitch * i, 195, 22);
        setlistmenu[i]->setAutoFillBackground(false);
        setlistmenu[i]->setStyleSheet(QString());
        setlistmenu[i]->setEditable(false);
        setlistmenu[i]->setFrame(true);
    }

    retranslateUi(setlistForm);
    QMetaObject::connectSlotsByName(setlistForm);
}

void Ui_setlistForm::retranslateUi(QWidget *setlistForm)
{
    setlistForm->setWindowTitle(QStringLiteral("Setlist"));
    titlelabel->setText(QStringLiteral("SETLIST"));
    const QStringList placeholders = {QStringLiteral("PRESET_NAME_HERE"),
                                      QStringLiteral("1"),
                                      QStringLiteral("2"),
                                      QStringLiteral("3"),
                                      QStringLiteral("4"),
                                      QStringLiteral("5"),
                                      QStringLiteral("6"),
                                      QStringLiteral("7"),
                                      QStringLiteral("8"),
                                      QStringLiteral("9"),
                                      QStringLiteral("10")};
    for (int i = 0; i < rowCount; ++i) {
        enable[i]->setText(QString());
        setlistmenu[i]->clear();
        setlistmenu[i]->addItems(placeholders);
    }
}
