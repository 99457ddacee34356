#pragma once
// The serial motion box's test window: while it is open it shows in hex the
// frames sent to the box and the bytes that come back, and it sends six
// fixed test frames, three of them with an X and a Y value typed here.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace motion {

class Rs232TestHost {
public:
    virtual ~Rs232TestHost() = default;
    // Writes a test frame to the box's port; false when that failed.
    virtual bool WriteBoxPort(const std::string& bytes) = 0;
    virtual void Message(int16_t number) = 0;
    // The window's open flag (Rs232TestOpen): -1 open, 0 closed.
    virtual void SetTestOpen(int16_t open) = 0;
};

// " 11 C8 7" for 17, 200, 7: a blank and the upper-case hex of each byte;
// after each 19 a CR LF.
std::string EchoText(const std::string& bytes);
// The seven characters of a typed value, or false for an input error.
bool TestValueField(const std::string& text, std::string& field);

class frmRs232Test : public QDialog {
    Q_OBJECT
public:
    explicit frmRs232Test(Rs232TestHost& host, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Unload();
    void CommOutData(const std::string& frame);
    void CommOnComm(const std::string& bytes);
    void Txtright();
    // The 14 data bytes of Text1 and Text2; false (1405 shown, boxes reset)
    // on an input error.
    bool Txtinput(std::string& data);
    void DataCommunion(int16_t index);
    void send_Click(int16_t index) { DataCommunion(index); }

    // Ticked: the main loop's position requests are not shown and frame 2 is not sent.
    bool IgnoreRequests() const;

    QPlainTextEdit* txtSend = nullptr;
    QPlainTextEdit* txtReceive = nullptr;
    std::array<QLabel*, 2> Label3{};
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    std::array<QPushButton*, 6> send{};
    QCheckBox* Check1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Append(std::string& text, QPlainTextEdit* box, const std::string& bytes, bool trim);
    Rs232TestHost& host_;
    std::string sendText_, receiveText_;
    bool numeric_ = false;
    bool inputError_ = false;
};

} // namespace motion
