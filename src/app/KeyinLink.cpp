#include "app/KeyinLink.h"
#include "programlines/CommandCodes.h"

#include <exception>

#include "app/AppParts.h"
#include "keyin/dialogs/frmVEKEYIN.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/StepParameters.h"
#include "shell/MDIFormType.h"

namespace codes = partprogram::codes;

namespace app {

bool KeyinLink::Start(const std::string& code) {
    const keyin::KeyinKind* kind = keyin::KindOfCode(code);
    if (!kind || !p_.cycle) return false;
    auto& c = *p_.cycle;
    if (c.FinishRunning()) {
        // A finish and its dialogs own the element stack until they are done.
        p_.ui.Beep();
        return true;
    }
    keyin::BeginKeyin(c, state_, *kind);
    std::optional<keyin::TypedValues> typed;
    keyin::frmVEKEYIN* shown = nullptr;
    keyin::frmVEKEYIN::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.decimalMark = [this] { return p_.state.DecimalMark; };
    hooks.ok = [this, &c, kind, &typed,
                &shown](const std::array<std::string, keyin::kFieldCount>& texts) {
        try {
            std::array<std::string, 2> lines;
            int failed = -1;
            const auto values =
                keyin::AcceptKeyin(c, *kind, texts, p_.state.DecimalMark, lines, &failed);
            if (!values) {
                // The field the box named is the one to type next.
                if (shown && failed >= 0) shown->FocusField(failed + 1);
                return false;
            }
            // The typed element's own block opens with them when it is reported.
            report_.HoldBlockLines({lines.begin(), lines.end()});
            // Taught once, in millimetres with "." whatever the decimal mark.
            if (program_.Teaching())
                program_.Program().RecordStep(
                    "#" + std::string(kind->code),
                    partprogram::TaughtParameterLines(kind->code, [&](partprogram::ParamLine, int) {
                        return keyin::KeyinParameterLine(*kind, *values);
                    }));
            typed = values;
            return true;
        } catch (const std::exception& e) {
            // The work axes cannot be inverted: nothing was pushed or logged.
            p_.ui.MsgBox(e.what(), platform::vbExclamation, p_.state.AppTitle);
            return false;
        }
    };
    hooks.cancel = [&c] {
        c.Model().Panel3D12 = {};
        c.Changed();
    };
    {
        keyin::frmVEKEYIN dialog(state_, std::move(hooks), p_.w.main);
        shown = &dialog;
        dialog.LayoutKeyinDialog();
        dialog.Form_Activate(code);
        dialog.exec();
    }
    const bool ok = state_.KeyinOK == 1 && typed.has_value();
    if (ok && kind->code == std::string(codes::kPointKeyin)) view3d_.ChangeToPick();
    keyin::FinishKeyin(c, state_, *kind, ok ? typed : std::nullopt);
    report_.HoldBlockLines({}); // a key-in that reported nothing leaves no lines waiting
    return true;
}

keyin::ReplayResult KeyinLink::ReplayStep(const std::string& code,
                                          const std::string& parameterLine) {
    if (!p_.cycle) return keyin::ReplayResult::NotKeyin;
    // A point's block opens with its position, as a typed one's does.
    const keyin::ReplayResult done = keyin::ReplayKeyInStep(
        *p_.cycle, state_, code, parameterLine, [this](const std::array<std::string, 2>& lines) {
            report_.HoldBlockLines({lines.begin(), lines.end()});
        });
    report_.HoldBlockLines({}); // a step that reported nothing leaves no lines waiting
    return done;
}

} // namespace app
