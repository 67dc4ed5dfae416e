#pragma once
// The steps of the run procedure, each over the frame's pictures (internal to the renderer).
#include "foundation/instruction_set.h"
#include "oldfilm/renderer.h"

// Shift choice of the frame: 0 in place, 1 one row further in memory, 2 one row back. With a worker,
// the rows are shared out between two threads. `kernels`: the instruction set of the row kernels (the
// tests take each in turn; the pictures are the same).
void renderMainPass(OldFilmState& state, const FilmImage& src, const FilmImage& dst, const FilmParams& p,
                    int shiftChoice, BandWorker* worker = nullptr, InstructionSet kernels = kernelInstructionSet());
void updateLines(OldFilmState& state, int width, const FilmParams& p);
void drawLines(const OldFilmState& state, const FilmImage& dst, const FilmParams& p);
void drawTracks(const FilmImage& dst, const FilmParams& p);
void drawSpots(OldFilmState& state, const FilmImage& dst, const FilmParams& p);
void drawNoisePoints(const FilmImage& dst, const FilmParams& p);
