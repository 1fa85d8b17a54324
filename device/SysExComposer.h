#pragma once

// Turns a setlist's presets and the settings document into the device's two
// standalone images and has them sent; reads the firmware file shipped with
// the program and the device's reply to the firmware query, and reports both
// identities.
//
// Never shown: a plain QObject. GUI thread only, like the protocol module it
// drives.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One atom of an attribute statement as the composer builds it.
struct StatementAtom
{
    enum Kind { Integer, Real, Text };
    Kind kind = Integer;
    qint64 integer = 0;
    float real = 0;
    QByteArray text;

    static StatementAtom word(const char *t) { return {Text, 0, 0, QByteArray(t)}; }
    static StatementAtom text_(const QByteArray &t) { return {Text, 0, 0, t}; }
    static StatementAtom integer_(qint64 v) { return {Integer, v, 0, {}}; }
    static StatementAtom real_(float v) { return {Real, 0, v, {}}; }
    bool operator==(const StatementAtom &o) const = default;
};
using AttributeStatement = QList<StatementAtom>;

// The two images of one composition; empty when an image was not built.
struct StandaloneImages
{
    QByteArray presets;
    QByteArray settings;
};

class SysExComposer : public QObject
{
    Q_OBJECT
public:
    explicit SysExComposer(QObject *parent = nullptr);
    ~SysExComposer() override = default;

    // The statements for a setlist (one preset map per filled slot, in slot
    // order) and the whole settings document, "download" last.
    static QList<AttributeStatement> composeStatements(const QList<QVariantMap> &setlist,
                                                       const QVariantMap &settingsDocument);
    // Runs the statements through a fresh protocol context and returns the
    // images. With an export name the build also writes the debug export.
    static StandaloneImages buildImages(const QList<AttributeStatement> &statements,
                                        const QByteArray &exportName = {});
    // Readable form of a statement, for logs and tests: words as they are,
    // reals with an "f" suffix, texts in double quotes.
    static QString statementText(const AttributeStatement &statement);

    int embeddedBuild() const { return m_embeddedBuild; }
    QString embeddedVersion() const { return m_embeddedVersion; }
    int connectedBuild() const { return m_connectedBuild; }
    QString connectedVersion() const { return m_connectedVersion; }
    // The firmware file's bytes; empty when the file is missing or invalid.
    const QByteArray &firmwareImage() const { return m_firmwareImage; }
    int firmwareLength() const { return int(m_firmwareImage.size()); }
    bool hasFirmware() const { return !m_firmwareImage.isEmpty(); }
    bool isComposing() const { return m_composing; }

signals:
    // Connected in the same thread to the device manager's send: returns
    // once the message has been sent.
    void signalSendSysEx(QString messageID,
                         unsigned char *message,
                         int messageLength,
                         QString destinationName);
    void signalUpdateComplete();
    void signalSendBuildNums(int connectedBuild,
                             QString connectedVersion,
                             int embeddedBuild,
                             QString embeddedVersion);

public slots:
    void slotComposeAttributeListFromSetlist(QList<QVariantMap> setlist,
                                             QVariantMap settingsMapGlobal);
    void slotGetEmbeddedVersion();
    void slotGetConnectedVersion(QByteArray reply);
    void slotUpdateFirmware();

private:
    void sendImage(const char *messageID, QByteArray &bytes, const char *freeingLine);

    int m_embeddedBuild = -1;
    int m_connectedBuild = 0;
    QString m_embeddedVersion = QStringLiteral("Not Found");
    QString m_connectedVersion;
    QByteArray m_firmwareImage;
    bool m_composing = false;
};
