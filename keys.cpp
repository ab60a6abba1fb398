#include "keys.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

using platform::Arrow;
using platform::EventKind;

// In the order of the poll.
constexpr Arrow ordine[] = {Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right};
constexpr int numarSageti = 4;

bool jos[numarSageti] = {};
bool apasata[numarSageti] = {}; // since the last poll of that arrow
bool intrareTerminata = false;

int loc(Arrow sageata) {
    return static_cast<int>(sageata);
}

// The arrow the next poll would take, if any: the first held or pressed.
bool urmatorulCastigator(Arrow& castigator) {
    const Arrow* const gasita =
        std::find_if(std::begin(ordine), std::end(ordine),
                     [](Arrow sageata) { return jos[loc(sageata)] || apasata[loc(sageata)]; });
    if (gasita == std::end(ordine)) {
        return false;
    }
    castigator = *gasita;
    return true;
}

} // namespace

void iaEveniment(const platform::Event& eveniment) {
    const int i = loc(eveniment.arrow);
    switch (eveniment.kind) {
    case EventKind::Pressed:
    case EventKind::Repeated:
        // Only the step from up to down is a press: a repeat of an arrow
        // held is not, or its release would leave a press behind to steer
        // again. A repeat after the keys were lost finds the arrow up.
        apasata[i] = apasata[i] || !jos[i];
        jos[i] = true;
        break;
    case EventKind::Released:
        jos[i] = false;
        break;
    case EventKind::Tapped:
        apasata[i] = true;
        break;
    case EventKind::KeysLost:
        // Typed at a screen the player no longer looks at: a press that lost
        // the poll to a held arrow would otherwise steer, unseen, once the
        // held one is forgotten.
        uitaTastele();
        break;
    case EventKind::InputEnded:
        intrareTerminata = true;
        break;
    case EventKind::TimeUp:
    case EventKind::OtherKey:
    case EventKind::Redraw:
        break;
    }
}

bool citesteSageata(Arrow& sageata) {
    for (const Arrow candidata : ordine) {
        const int i = loc(candidata);
        const bool castiga = jos[i] || apasata[i];
        apasata[i] = false;
        if (castiga) {
            sageata = candidata;
            return true;
        }
    }
    return false;
}

bool tastaAsteapta() {
    for (const Arrow sageata : ordine) {
        if (apasata[loc(sageata)]) {
            return true;
        }
        if (jos[loc(sageata)]) {
            return false;
        }
    }
    return false;
}

void uitaTastele() {
    for (int i = 0; i < numarSageti; ++i) {
        jos[i] = false;
        apasata[i] = false;
    }
}

void pauza(int milisecunde) {
    using Ceas = std::chrono::steady_clock;
    const Ceas::time_point termen = Ceas::now() + std::chrono::milliseconds(milisecunde);
    for (;;) {
        const auto ramas =
            std::chrono::ceil<std::chrono::milliseconds>(termen - Ceas::now()).count();
        const platform::Event eveniment =
            platform::nextEvent(ramas > 0 ? static_cast<int>(ramas) : 0);
        if (eveniment.kind == EventKind::TimeUp) {
            return;
        }
        iaEveniment(eveniment);
    }
}

Asteptare incepeAsteptarea() {
    Asteptare asteptare;
    asteptare.aveaCastigator = urmatorulCastigator(asteptare.castigator);
    return asteptare;
}

bool iaEvenimentInAsteptare(const Asteptare& asteptare, const platform::Event& eveniment) {
    iaEveniment(eveniment);
    Arrow acum = Arrow::Up;
    return eveniment.kind == EventKind::Redraw || tastaAsteapta() ||
           (urmatorulCastigator(acum) &&
            (!asteptare.aveaCastigator || acum != asteptare.castigator));
}

bool asteaptaSchimbare() {
    const Asteptare asteptare = incepeAsteptarea();
    while (!intrareTerminata) {
        if (iaEvenimentInAsteptare(asteptare, platform::nextEvent(-1))) {
            // Keys that came together with the one that woke the game came
            // before the poll too: two taps in one read, the first in the
            // poll's order wins, whichever was typed first.
            for (platform::Event eveniment = platform::nextEvent(0);
                 eveniment.kind != EventKind::TimeUp; eveniment = platform::nextEvent(0)) {
                iaEveniment(eveniment);
            }
            return true;
        }
    }
    return false;
}

Raspuns asteaptaRaspuns() {
    while (!intrareTerminata) {
        const platform::Event eveniment = platform::nextEvent(-1);
        iaEveniment(eveniment);
        switch (eveniment.kind) {
        case EventKind::Pressed:
        case EventKind::Tapped:
        case EventKind::OtherKey:
            return Raspuns::Tasta;
        case EventKind::Redraw:
            return Raspuns::Redesenare;
        default:
            break;
        }
    }
    return Raspuns::Tasta;
}
