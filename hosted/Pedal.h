#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <array>

// Turns expression-pedal readings into the source "Pedal": a reading passes
// only when it leaves a dead band of 2 around the average of the last three,
// and is scaled, inverted, between the pedal table's smallest and largest
// entries. During a calibration it captures the distinct readings as the
// new table instead; a capture too small or too narrow to scale over is
// dropped and the table from before it kept. Lives on the engine thread with
// its key's cooker and is only called there, so it needs no lock.
class Pedal : public QObject
{
    Q_OBJECT
public:
    // The controller the device sends the pedal's readings on, which every
    // key's cooker and the nav pad's hear.
    static constexpr int kPedalCc = 86;
    static constexpr int kDeadBand = 2;
    static constexpr int kScaleMargin = 4;
    // A capture keeps each byte value once, so no table it writes is longer.
    static constexpr int kMaxTableLength = 256;

    explicit Pedal(int keyNumber, QObject *parent = nullptr);

    // The 128 bytes 0 to 127: the table of a reset, and the one written for
    // a tracker that holds none.
    static QByteArray linearTable();

    QList<quint8> pedalTable() const;
    int tableMin() const;
    int tableMax() const;
    int tableLength() const;
    bool isCalibrating() const;
    int windowAverage() const;

public slots:
    int slotWindowInput(int pedalInput);
    int slotTableInput(int pedalInput);
    void slotCalibrate(int pedalInput);
    void slotStartCalibrate();
    void slotStopCalibrate();
    void slotResetCalibrate();
    // A table longer than kMaxTableLength is ignored: the one held stays.
    void slotInitPedalTable(const QByteArray &table);
    void slotSetMinMaxLength();
    void slotWritePedalTableFile();
    void slotSetLivePedalValue(int val);

signals:
    void signalLivePedalVal(int val);
    void signalWriteTableToDisk(const QByteArray &table);
    // The first key's tracker: the capture just ended kept too few values or
    // too narrow a span; the table from before it stays and nothing was
    // written.
    void signalCalibrationFailed();

private:
    // The helpers never emit: signals go out once the state is complete, so
    // a receiver may call back into the tracker.
    int scale(int pedalInput) const;
    void capture(int pedalInput);
    void updateMinMaxLength();
    void setLinearTable();
    QByteArray tableBytes() const;
    void sortTable();
    // At least three entries spanning more than both margins: anything less
    // scales to a step or not at all.
    static bool spansTheScale(const QList<quint8> &sortedTable);

    struct TableState
    {
        QList<quint8> table;
        int min = 0;
        int max = 127;
        int length = 0;
    };

    const int m_keyNumber;
    QList<quint8> m_pedalTable;
    std::array<int, 3> m_sampleWindow{0, 0, 0};
    int m_sampleCount = 0;
    int m_windowAverage = 0;
    // The linear table's bounds until a table arrives, so scaling is always
    // defined.
    int m_tableMin = 0;
    int m_tableMax = 127;
    int m_tableLength = 0;
    bool m_calibrating = false;
    // The table a running capture replaces, restored when the capture fails.
    TableState m_beforeCapture;
};
