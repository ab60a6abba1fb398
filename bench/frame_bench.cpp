/*
 * Times three pieces of the game with Google Benchmark: composing a frame and its screen update,
 * decoding a stream of keyboard bytes, and moving the player. The first and last work on the
 * global maze and score, so the move benchmark restores both when its loop ends.
 */
#include "frame.h"
#include "frame_update.h"
#include "game.h"
#include "platform.h"
#include "terminal_input.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The frame as text, then the bytes that draw it over the one before.
void composeFrame(benchmark::State& state) {
    platform::Frame cadru;
    platform::Frame previous;
    std::string bytes;
    // Nine rows of 29 bytes plus 8 for the score line make 269, so 512 leaves the text room to
    // spare.
    cadru.text.reserve(512);
    cadru.looks.reserve(512);
    bytes.reserve(512);
    afisareHarta(previous);
    afisareScor(previous, scor);
    for (auto _ : state) {
        platform::clearFrame(cadru);
        afisareHarta(cadru);
        afisareScor(cadru, scor);
        platform::composeFrameUpdate(previous, true, cadru, "", bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(composeFrame);

// Arrow keys in every form, mixed with the kinds of noise a terminal sends.
std::string mixedInput() {
    const char* const pieces[] = {
        "\x1b[A",   "\x1b[B",   "\x1bOC",        "\x1b[1;5D",           "\x1b[1;1:3A",
        "hello",    "\xc3\xa9", "\x1b[<0;10;5M", "\x1b[200~x\x1b[201~", "\x1b",
        "\x1b[1;5",
    };
    // The fixed seed gives the same input on every run, so timings stay comparable.
    std::mt19937 random(2024);
    std::string input;
    while (input.size() < 64 * 1024) {
        input += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    return input;
}

void decodeInput(benchmark::State& state) {
    const std::string input = mixedInput();
    for (auto _ : state) {
        // A fresh decoder each round keeps a sequence cut off at the end of the input out of the
        // next round.
        platform::InputDecoder decoder;
        int keys = 0;
        for (const char byte : input) {
            keys += decodeByte(decoder, static_cast<unsigned char>(byte)).kind !=
                    platform::InputKind::None;
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input.size()));
}
BENCHMARK(decodeInput);

// Back and forth along row 1, so every step is a real move.
// cppcheck-suppress constParameterCallback
void moveStep(benchmark::State& state) {
    char savedMap[M * N];
    std::memcpy(savedMap, harta, sizeof harta);
    Jucator jucator;
    mutaJucator(jucator, 1, 2);
    int step = 1;
    for (auto _ : state) {
        // A refused move only turns the walk round: columns 1 to 26 take 25 moves, then one
        // refusal at the wall.
        if (!mutaJucator(jucator, jucator.linie, jucator.coloana + step)) {
            step = -step;
        }
    }
    // The walk eats the dot at column 26, so the grid and the score both need resetting.
    std::memcpy(harta, savedMap, sizeof harta);
    scor = 0;
}
BENCHMARK(moveStep);

} // namespace
