#pragma once
// The motion dialog of the machine menu in the program: a move in X and Y,
// a move in Z, or the speed of the serial box. It reads the stage in work
// coordinates, moves through the motion link, teaches its moves and keeps the
// chosen speed in the settings.
#include <cstdint>
#include <string>

#include "app/seams/MotionSeam.h"
#include "app/seams/ProgramSeam.h"
#include "motion/serialbox/frmOcardSet.h"

namespace app {

struct AppParts;

class OcardSetLink : public motion::OcardSetHost {
public:
    OcardSetLink(AppParts& parts, MotionSeam& motion, ProgramSeam& program)
        : p_(parts), motion_(motion), program_(program) {}

    // Its menu items, connected once the main window is there.
    void WireMenus();
    // The dialog in `mode` (1 move X Y, 2 speed, 3 move Z), shown modally.
    void ShowMotionDialog(int16_t mode);

    // --- motion::OcardSetHost
    std::string LinearCard() override;
    int16_t GalilDMC() override;
    void CurrentWorkPosition(float& x, float& y, float& z) override;
    bool WorkToStage(float& x, float& y, float& z) override;
    void MoveXY(float x, float y) override { motion_.MoveXY(x, y); }
    void MoveXYZ(float x, float y, float z) override { motion_.MoveXYZ(x, y, z); }
    bool Teaching() override;
    void TeachLine(const std::string& line) override;
    bool SendSpeedFrame(const std::string& frame) override { return motion_.WriteBox(frame); }
    std::string ReadSaveSpeed() override;
    void WriteSaveSpeed(const std::string& text) override;
    void CancelMotion() override;
    void Message(int16_t number) override;

private:
    AppParts& p_;
    MotionSeam& motion_;
    ProgramSeam& program_;
};

} // namespace app
