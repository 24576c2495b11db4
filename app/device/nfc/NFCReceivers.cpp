/*
 * Keeps one slot for each kind of receiver and passes readings to whichever function is in it. A
 * registration puts its function and a fresh id into the slot, and the returned handle remembers
 * that id. A handle clears the slot only while the ids still match, which lets a newer
 * registration survive the end of an older one.
 */
#include "app/device/nfc/NFCReceivers.h"

#include <array>
#include <utility>

namespace vesko {

namespace {

// An id of 0 marks a free slot. Each Register call fills just the one function that belongs to its
// kind.
struct Slot {
    uint64_t id = 0;
    NFCReceivers::ScreenReceiver screen;
    NFCReceivers::PopupReceiver popup;
    NFCReceivers::PromptCloser closer;
};

// Indexed by Kind without a bounds check, so the size must grow with the enum.
std::array<Slot, 4>& Slots() {
    static std::array<Slot, 4> slots;
    return slots;
}

Slot& SlotOf(NFCReceivers::Kind a_kind) { return Slots()[static_cast<size_t>(a_kind)]; }

uint64_t NextId() {
    static uint64_t last = 0;
    return ++last;
}

// If id 1 is replaced by id 2, the handle holding 1 later finds 2 in the slot and leaves it alone.
NFCReceivers::Registration Put(NFCReceivers::Kind a_kind, Slot a_slot) {
    a_slot.id = NextId();
    const uint64_t id = a_slot.id;
    SlotOf(a_kind) = std::move(a_slot);
    return NFCReceivers::Registration(a_kind, id);
}

}  // namespace

NFCReceivers::Registration::Registration(Registration&& a_other) noexcept
    : m_kind(a_other.m_kind), m_nId(std::exchange(a_other.m_nId, 0)) {}

NFCReceivers::Registration& NFCReceivers::Registration::operator=(Registration&& a_other) noexcept {
    if (this != &a_other) {
        // In an assignment from a Register call the new id is already in the slot, so ending the
        // old registration of the same kind does not remove the new one.
        Reset();
        m_kind = a_other.m_kind;
        m_nId = std::exchange(a_other.m_nId, 0);
    }
    return *this;
}

void NFCReceivers::Registration::Reset() {
    if (m_nId == 0) return;
    Slot& slot = SlotOf(m_kind);
    if (slot.id == m_nId) slot = Slot{};
    m_nId = 0;
}

NFCReceivers::Registration NFCReceivers::RegisterInputTemp(ScreenReceiver a_receiver) {
    return Put(Kind::InputTemp, {0, std::move(a_receiver), {}, {}});
}

NFCReceivers::Registration NFCReceivers::RegisterVaccineInputFever(ScreenReceiver a_receiver) {
    return Put(Kind::VaccineInputFever, {0, std::move(a_receiver), {}, {}});
}

NFCReceivers::Registration NFCReceivers::RegisterPopupFeverNFC(PopupReceiver a_receiver) {
    return Put(Kind::PopupFeverNFC, {0, {}, std::move(a_receiver), {}});
}

NFCReceivers::Registration NFCReceivers::RegisterGuideNFC(PromptCloser a_closer) {
    return Put(Kind::GuideNFC, {0, {}, {}, std::move(a_closer)});
}

// A registered but empty function counts here, while the calls below answer false for it.
bool NFCReceivers::IsRegistered(Kind a_kind) { return SlotOf(a_kind).id != 0; }

// Each call runs a copy, so a receiver may end or replace its registration while it runs.
bool NFCReceivers::SetInputTemp(float a_fTemp, const std::string& a_strSource) {
    auto receiver = SlotOf(Kind::InputTemp).screen;
    if (!receiver) return false;
    receiver(a_fTemp, a_strSource);
    return true;
}

bool NFCReceivers::SetVaccineInputFever(float a_fTemp, const std::string& a_strSource) {
    auto receiver = SlotOf(Kind::VaccineInputFever).screen;
    if (!receiver) return false;
    receiver(a_fTemp, a_strSource);
    return true;
}

bool NFCReceivers::SetPopupFeverNFC(float a_fTemp) {
    auto receiver = SlotOf(Kind::PopupFeverNFC).popup;
    if (!receiver) return false;
    receiver(a_fTemp);
    return true;
}

bool NFCReceivers::CloseGuidePrompt() {
    auto closer = SlotOf(Kind::GuideNFC).closer;
    if (!closer) return false;
    closer();
    return true;
}

}  // namespace vesko
