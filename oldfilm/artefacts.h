#pragma once
// The shape generators that paint the spots: light blotches, dark specks and the diagonal streaks a
// speck sends out. They work on the destination picture by (column, row) and take their chance tests
// from the thread's film random generator; a shared 15 x 15 mask keeps a shape from painting a cell
// twice. Callers start every shape at mask cell (7, 7), at least 7 pixels from each edge; pixels
// outside the picture and cells outside the mask are never touched, whatever a caller passes.
#include <cstdint>

#include "oldfilm/film_image.h"

struct SpotShapes {
    static constexpr int kCells = 15;
    uint8_t mask[kCells * kCells] = {};  // cell (i, j) is byte i * 15 + j; i counts columns, j rows
    int baseWeight = 200;                // blotch: weight of the old pixel is base + draw mod 50 (of 256)
    int rimOld = 0;                      // blotch rim: weight of a neighbour's old value (of 16)
    int rimCentre = 16;                  // blotch rim: weight of the new centre value (of 16)

    void clearMask();
    bool painted(int i, int j) const;  // cells outside the mask count as painted
    void paint(int i, int j);
};

// Each channel c becomes c - darkness when that is at least 1, else 0.
uint32_t darkenPixel(uint32_t pixel, int darkness);

void growBlotch(SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y, int i, int j,
                int targetRed, int targetGreen, int targetBlue);
void growSpeck(SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y, int i, int j,
               int darkness);
// dx, dy: the walker's step, each +1 or -1 (dy +1 is one row further in memory).
void walkDiagonal(SpotShapes& shapes, const FilmImage& image, int dx, int dy, int budget, int chance, int x, int y,
                  int i, int j, int darkness);
