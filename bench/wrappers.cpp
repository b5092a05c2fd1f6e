/*
 * Times reads, writes, searches, COM traffic and image making on Tamberlo's Binary wrapper, all
 * with the one bench passed to BenchWrappers. The growth benchmarks pass a factory: the outer
 * lambda prepares the input for a given size, and the lambda that it returns is the work. The
 * limit benchmarks pass a factor, the work, and native work to compare with. Expectations sit
 * inside the work, so the effect of the calls is checked as they run.
 */
#include <climits>
#include <cstring>

#include "bench/tamberlo.h"
#include "standin_host/cells.h"

using namespace standin;

namespace {

constexpr std::size_t FewerBytes = MiB / 4;
constexpr std::size_t FewerItems = 5'000;

Value NewBinary(Bench& bench, std::string bytes = {}) {
    const Value binary = bench.xtra("Tamberlo").call("CreateWrapper", Symbol("Binary"));
    binary.set("String", std::move(bytes));
    return binary;
}

// Repeats a sentence of 45 characters and cuts the surplus: for a size of 100, three repeats make
// 135, of which 100 stay.
std::string Prose(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += "The quick brown fox jumps over the lazy dog. ";
    return text.substr(0, size);
}

// `content` gives a wrapper, of a size, from which the property can be read.
void BenchBothWays(Bench& bench, const std::string& name, std::size_t size,
                   const std::function<Value(std::size_t)>& content) {
    const Name property = name;
    bench.GrowsLinearly("Binary." + name + ", read", size, [&](std::size_t grown) {
        // The work holds its own copies of the property name and the wrapper, because it outlives
        // this call of the factory.
        return [=, binary = content(grown)] {
            binary.get(property);
            Expect(binary.get("Succeeded") == 1);
        };
    });
    bench.GrowsLinearly("Binary." + name + ", written", size, [&](std::size_t grown) {
        // The value to write is read once from a filled wrapper, so it has the form that the
        // property itself gives.
        return [=, binary = NewBinary(bench), value = content(grown).get(property)] {
            binary.set(property, value);
            Expect(binary.get("Count") != 0);
        };
    });
}

void BenchSearches(Bench& bench) {
    // Spaces and stops take the slow way, through the system's collation.
    constexpr std::size_t FewerLetters = FewerBytes / 8;
    bench.GrowsLinearly("Binary.SearchReplace", FewerLetters, [&](std::size_t size) {
        return [binary = NewBinary(bench), text = Value(Prose(size))] {
            // The text is set again each time because the replacement changes it. "wolf" is one
            // letter longer than "fox", so the count grows only if "FOX" matched regardless of
            // case.
            binary.set("String", text);
            binary.call("SearchReplace", "FOX", "wolf");
            Expect(binary.get("Count").integer() > std::ssize(text.text()));
        };
    });
    bench.GrowsLinearly("Binary.Find", FewerLetters, [&](std::size_t size) {
        return [size, binary = NewBinary(bench, Prose(size) + "wolf")] {
            // The prose has no "wolf" of its own, so the match lies right behind it, counted from
            // 1: 32,769 for 32,768 letters.
            Expect(binary.call("Find", "WOLF") == size + 1);
        };
    });
}

void BenchCrossing(Bench& bench) {
    // Into an array, into the Dictionary, out of it, and into the new wrapper.
    constexpr int Copies = 4;
    const std::string bytes = Noise(16 * MiB);
    const Value binary = NewBinary(bench, bytes);
    const Value dictionary = bench.xtra("Tamberlo").call("CreateObject", "Scripting.Dictionary");
    bench.TimeAtMost(
        2, "16 MiB to COM and back",
        [&] {
            dictionary.call("Add", 0, binary);
            Expect(dictionary.call("Item", 0).get("Count") == bytes.size());
            // Emptying the dictionary lets the next run add key 0 again; Add refuses a key that
            // exists.
            dictionary.call("RemoveAll");
        },
        "four copies to new memory",
        [&] {
            std::string copy = bytes;
            // Starts at 1 because the copy above is the first of the four.
            for (int made = 1; made < Copies; ++made)
                copy = std::string(copy);
            Expect(copy.back() == bytes.back());
        });
}

void BenchImage(Bench& bench) {
    constexpr int Width = 1920, Height = 1080, Depth = 32, PixelBytes = Depth / CHAR_BIT;
    // Without alpha, which is the slower: every pixel must be looked at to know.
    std::string pixels = Noise(Width * Height * PixelBytes);
    // The alpha byte is the last of each four: offsets 3, 7, 11 and so on.
    for (std::size_t alpha = PixelBytes - 1; alpha < pixels.size(); alpha += PixelBytes)
        pixels[alpha] = 0;
    const Value binary = NewBinary(bench, pixels);
    bench.TimeAtMost(
        2, "MakeImageFromRGB(1920, 1080, 32)",
        [&] { Expect(!binary.call("MakeImageFromRGB", Width, Height, Depth).isVoid()); },
        "making the image and one memcpy",
        [&] {
            const Value image = Image(Width, Height, Depth);
            std::memcpy(image.As<ImageCell>().pixels.Bytes().data(), pixels.data(), pixels.size());
        });
}

}  // namespace

void BenchWrappers(Bench& bench) {
    BenchBothWays(bench, "HexString", FewerBytes,
                  [&](std::size_t size) { return NewBinary(bench, Noise(size)); });
    BenchBothWays(bench, "Value", FewerItems, [&](std::size_t size) {
        const Value binary = NewBinary(bench);
        binary.set("Value", MixedList(size));
        return binary;
    });
    BenchSearches(bench);
    BenchCrossing(bench);
    BenchImage(bench);
}
