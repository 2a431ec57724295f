#pragma once

#include <QDialog>

class AdsController;
class QDoubleSpinBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QWidget;
class Recipe;

// Edits one step of a channel's recipe, or only its curve percentage, and writes just that
// to the controller. The caller's recipe is changed in place before the write is requested.
class AutoStepEditor : public QDialog
{
    Q_OBJECT
public:
    AutoStepEditor(AdsController *controller, int channel, bool fahrenheit, Recipe *recipe,
                   int stepIndex, bool curveOnly, QWidget *parent = nullptr);

private slots:
    void onOkClicked1();
    void onTypechange();

private:
    QWidget *createRateRow();
    QWidget *createSoakRow();
    QWidget *createCurveRow();
    QDoubleSpinBox *createDecimalBox(double minimum, double maximum);
    QSpinBox *createTimeBox();
    void showStep();
    void writeCurve();
    void writeStep();

    AdsController *m_controller = nullptr;
    int m_channel = -1;
    bool m_fahrenheit = false; // kept for the caller; the texts name no unit
    Recipe *m_recipe = nullptr;
    int m_stepIndex = -1;
    bool m_curveOnly = false;

    QGroupBox *m_typeGroup = nullptr;
    QRadioButton *m_rateButton = nullptr;
    QRadioButton *m_soakButton = nullptr;
    QWidget *m_rateRow = nullptr;
    QWidget *m_soakRow = nullptr;
    QWidget *m_curveRow = nullptr;
    QDoubleSpinBox *m_rate = nullptr;
    QDoubleSpinBox *m_temperature = nullptr;
    QSpinBox *m_days = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QDoubleSpinBox *m_curve = nullptr;
};
