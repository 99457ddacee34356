#pragma once
// The program on a motorised stage: the interface "O" and its controller set
// in the settings before the start.
#include "ProgramFixture.h"
#include "platform/profile/Profile.h"

struct MotorisedStageFixture : ProgramFixture {
    static void Set(const char* section, const char* key, const char* value) {
        platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
    }
    // The motion controller with stepper moves on a quick stage, so that the
    // moves take a few hundredths of a second.
    static void QuickController() {
        Set("SYSTEM", "LinearCard", "O");
        Set("SYSTEM", "GalilDMC", "1");
        Set("SYSTEM", "MotorType", "1");
        Set("CNC", "DMC_SPEED", "400000");
        for (const char* k : {"GearRatioX", "GearRatioY", "GearRatioZ"})
            Set("CNC", k, "1");
        for (const char* k : {"MoveACX", "MoveACY", "MoveACZ"})
            Set("CNC", k, "20000000");
    }
};
