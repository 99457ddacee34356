/*
 * Connects the editor of stored elements to the running program. A pick in the 3-D view leaves an
 * element index in the graph store, and OpenEditor shows one modeless window for it. That window
 * and the replay of taught steps both get this object as their host, so an edit by hand and a
 * replayed one have the same way to element memory, the 3-D view and the ring.
 */
#include "app/RecallEditLink.h"

#include <exception>

#include "app/AppParts.h"
#include "keyin/dialogs/frmVERECALLedit.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"

namespace app {

RecallEditLink::RecallEditLink(AppParts& parts, std::function<kernel::ElementMemory*()> memory,
                               ProgramSeam& program, View3DSeam& view3d)
    : p_(parts), program_(program), view3d_(view3d), memory_(std::move(memory)) {}

void RecallEditLink::OpenEditor() {
    // An index below 1 is no picked element: nothing opens, and an editor already open stays as it
    // is.
    if (p_.graph.store.EditElemIdx < 1) return;
    if (!editor_) {
        keyin::frmVERECALLedit::Hooks hooks;
        hooks.msg = p_.msg;
        hooks.Lookup = [this](int16_t no) -> std::optional<kernel::ElemMemoRecord> {
            kernel::ElementMemory* memo = Memory();
            // Memory is asked for at each lookup, because the callback may have none to give; that
            // case and a failed read look the same to the editor.
            if (!memo) return std::nullopt;
            try {
                return memo->Read(no);
            } catch (const std::exception&) {
                return std::nullopt; // an unreadable row shows nothing
            }
        };
        hooks.DecimalMark = [this] { return p_.counters.Context().decimalMark; };
        hooks.EditElemIdx = [this] { return p_.graph.store.EditElemIdx; };
        hooks.Refuse = [this](const std::string& text) {
            p_.ui.MsgBox(text, platform::vbExclamation, p_.state.AppTitle);
        };
        editor_ = new keyin::frmVERECALLedit(p_.kernel, *this, std::move(hooks), p_.w.main);
        // Closed by OK or Cancel, it is loaded afresh the next time.
        editor_->setAttribute(Qt::WA_DeleteOnClose);
    }
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
    // A window that is already open is not built again, so this call lets it take up the newly
    // picked element.
    editor_->Form_Activate();
}

keyin::ReEditResult RecallEditLink::ReplayStep(const std::string& line, std::string& why) {
    return keyin::ReEditKeyin(p_.kernel, *this, line, why);
}

kernel::ElementMemory* RecallEditLink::Memory() {
    return memory_ ? memory_() : nullptr;
}

void RecallEditLink::UpdateGraph(int16_t no, const std::string& type,
                                 const std::array<float, 12>& d, bool inPlace) {
    view3d_.UpdateElemGraph(type, no, d, inPlace);
}

void RecallEditLink::ReDrawDx7() {
    view3d_.ReDraw();
}

int16_t RecallEditLink::TakeRingSlot() {
    auto& c = *p_.cycle;
    c.State().MeasuRingNo = measuring::CommandCycle::RingSlot(c.Get_MeasuNo());
    return c.State().MeasuRingNo;
}

void RecallEditLink::RecordStep(const std::string& header, const std::vector<std::string>& lines) {
    // Outside teaching the edit still takes effect but leaves no step in the program.
    if (program_.Teaching()) program_.Program().RecordStep(header, lines);
}

} // namespace app
