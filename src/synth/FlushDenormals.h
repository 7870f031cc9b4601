#pragma once

#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
#include <xmmintrin.h>
#define SELVAR_FLUSH_MXCSR 1
#elif defined(__aarch64__)
#include <cstdint>
#define SELVAR_FLUSH_FPCR 1
#endif

// For its scope, the calling thread treats denormal numbers as 0 (inputs)
// and flushes denormal results to 0, then gets its previous mode back.
// Decaying feedback (a drone level gliding to 0, the DC blocker) then
// reaches exact 0 instead of lingering as slow denormals. Nothing on
// architectures without such a mode.
class FlushDenormals {
public:
    FlushDenormals() {
#if defined(SELVAR_FLUSH_MXCSR)
        saved = _mm_getcsr();
        // FTZ is bit 15, DAZ bit 6.
        _mm_setcsr(saved | 0x8040u);
#elif defined(SELVAR_FLUSH_FPCR)
        std::uint64_t fpcr;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        // FZ is bit 24.
        fpcr |= (std::uint64_t(1) << 24);
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
    }
    ~FlushDenormals() {
#if defined(SELVAR_FLUSH_MXCSR)
        _mm_setcsr(saved);
#elif defined(SELVAR_FLUSH_FPCR)
        __asm__ __volatile__("msr fpcr, %0" : : "r"(saved));
#endif
    }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
#if defined(SELVAR_FLUSH_MXCSR)
    unsigned int saved;
#elif defined(SELVAR_FLUSH_FPCR)
    std::uint64_t saved;
#endif
};
