// The test builds' main for a fuzz target: its set-up, then one empty input, as the fuzzer's first run.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    static const uint8_t none = 0;
    return LLVMFuzzerTestOneInput(&none, 0);
}
