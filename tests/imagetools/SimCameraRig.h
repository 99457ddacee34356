#pragma once
// An edge finder reading the simulated camera's frames through the capture
// card, with its settings in a fresh run-time folder.
#include "ManualClock.h"
#include "imagetools/EdgeFinder.h"

#include "TempHome.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

struct SimCameraRig {
    TempHome home;
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::sim::SimCamera cam{machine};
    platform::devices::SimIv4 iv4{cam};
    imagetools::CaptureState st;
    imagetools::CaptureGraySource gray{st, {&iv4, nullptr, nullptr}};
    imagetools::EdgeSettings settings{"Tav25D.INI"};
    imagetools::EdgeFinder f{gray, settings};

    SimCameraRig() {
        imagetools::EdgeSettings::Invalidate();
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
    }
    // The frame with the stage at p, kept while the scans read it.
    void FrameAt(const platform::sim::Vec3& p) {
        machine.SetPosition(p);
        cam.frozen = false;
        cam.Frame();
        cam.frozen = true;
    }
};
