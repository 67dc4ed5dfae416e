/*
 * Keeps each thread's generator state, starting at 1, and steps it per draw.
 */
#include "oldfilm/film_random.h"

uint32_t& filmRandomState() {
    thread_local uint32_t state = 1;
    return state;
}

int filmRandom() { return filmRandomFrom(filmRandomState()); }
