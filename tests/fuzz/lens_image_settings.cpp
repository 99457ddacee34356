// The lens, image, video, edge and measuring-window settings: any bytes as
// Tav25D.INI, read as the image window, the edge finder, the lens table and
// the measuring window read them at start. No value becomes infinite; every
// scale is one a lens can have (or 0 in the lens table, a lens not
// calibrated), every coordinate lies within the stage's reach, every video
// level within its control's range.
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "image/ImageSettings.h"
#include "image/VideoSettings.h"
#include "imagetools/EdgeSettings.h"
#include "marks/GaugeDialogs.h"
#include "measuring/MeasuringSettings.h"
#include "optics/LensTable.h"
#include "platform/files/Files.h"
#include "shell/ShellSettings.h"

#include <cmath>

namespace {
bool Finite(double v) {
    return std::isfinite(v);
}
bool WithinReach(double v) {
    return Finite(v) && std::abs(v) <= 999999;
}
bool Scale(double v) {
    return Finite(v) && std::abs(v) >= 1e-3 && std::abs(v) <= 1e6;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& home = fuzz::ScratchHome();
    if (!platform::files::ReplaceFile(home / "Tav25D.INI", fuzz::Bytes(data, size))) std::abort();
    for (char mark : {'.', ','}) {
        image::ImageSettings s;
        image::LoadImageSettings(s, "Tav25D.INI", mark);
        for (double v :
             {double(s.ImgTop), double(s.ImgLeft), double(s.ImgHeight), double(s.ImgWidth),
              s.EdgeNum, double(s.Point_para_mod_ave), s.LI_para_mod_ave, s.RT_SP_num,
              s.CI_Trim_mod_ave, s.ScaleAngle, double(s.Text_scan_rel), double(s.Text_angle_denom),
              double(s.minAveDiffAP), double(s.FocusX1), double(s.FocusY2)})
            FUZZ_CHECK(Finite(v));
        // A scale that cannot be used leaves the lens uncalibrated, named.
        if (s.ScaleUnusable.empty())
            FUZZ_CHECK(Scale(s.ScaleLength) && Scale(s.ScaleLengthX) && Scale(s.ScaleLengthY));
        else
            FUZZ_CHECK(s.ScaleLength == 0 && s.ScaleLengthX == 0 && s.ScaleLengthY == 0);
        FUZZ_CHECK(WithinReach(s.SaveROx) && WithinReach(s.SaveROy));
        FUZZ_CHECK(WithinReach(s.AutoFocusDist) && WithinReach(s.AutoFocusDistFinesearch));

        imagetools::EdgeSettings edge("Tav25D.INI", mark);
        for (int16_t lens = 0; lens <= 5; ++lens) {
            const imagetools::EdgeSettingValues& v = edge.For(lens);
            for (float f : {v.minAveDiffAP, v.LIOffsetPixelX_BtoW, v.LIOffsetPixelX_WtoB,
                            v.LIOffsetPixelY_BtoW, v.LIOffsetPixelY_WtoB, v.GaugeConcircleOffsetX,
                            v.GaugeConcircleOffsetY})
                FUZZ_CHECK(Finite(f));
        }

        optics::ScaleTable table;
        table.Read("Tav25D.INI", mark);
        for (int n = 1; n <= 5; ++n) {
            const optics::ScaleTableRecord& r = table.Records[static_cast<size_t>(n)];
            for (float length : {r.ScaleLength, r.ScaleLengthX, r.ScaleLengthY})
                FUZZ_CHECK(length == 0 || Scale(length));
        }
        optics::ReadScaleNum("Tav25D.INI");

        for (int n = 1; n <= 5; ++n) {
            const marks::ScaleValues g = marks::ReadScaleValues(n, "Tav25D.INI", mark);
            FUZZ_CHECK(Scale(g.ScaleLength) && Scale(g.ScaleLengthX) && Scale(g.ScaleLengthY));
            FUZZ_CHECK(Finite(g.ScaleAngle));
        }

        measuring::MeasuringSettings m;
        measuring::ReadMeasuringSettings("Tav25D.INI", mark, m);
        for (float f : {m.LatchWaitTime, m.ReceiveTime, m.Xoffset, m.Yoffset, m.Zoffset,
                        m.OrgProbeDimeter, m.ProbeDimeter, m.CroseLineXPosi, m.CroseLineYPosi,
                        m.Dev_dist, m.AutoDummyLength, m.VEMOPosiTop, m.VEMOPosiLeft})
            FUZZ_CHECK(Finite(f));
        FUZZ_CHECK(m.VEMOSIZE >= 6 && m.VEMOSIZE <= 12);
    }
    // The demo file named in the settings is not followed: it could name any
    // file of the machine.
    image::Iv4VideoSettings video;
    image::ReadVideoSettings(video, 0, "Tav25D.INI");
    FUZZ_CHECK(video.VideoContrast <= 127 && video.VideoSaturation <= 127);
    FUZZ_CHECK(video.VideoHue >= 0 && video.VideoHue <= 255);
    FUZZ_CHECK(video.VideoChannel >= 0 && video.VideoChannel <= 3);
    FUZZ_CHECK(video.ChannelSetting >= 0 && video.ChannelSetting <= 3);
    shell::ReadLoadTimeSettings("Tav25D.INI");
    shell::ReadReticleSettings("Tav25D.INI");
    return 0;
}
