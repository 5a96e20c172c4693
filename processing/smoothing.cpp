#include "processing/smoothing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "display/channels.h"
#include "display/plot.h"
#include "frame/screen/screen.h"
#include "processing/choose_axis.h"
#include "settings/lists/list_select.h"

namespace {

constexpr int kLargestHalf = (kLargestWindow - 1) / 2;

// The published quadratic/cubic smoothing windows are symmetric: each is given from its first
// point to its centre, with the normaliser every coefficient is divided by.
template <size_t n>
constexpr std::array<float, n> SymmetricWindow(const std::array<int, (n + 1) / 2>& half,
                                               int normaliser) {
    std::array<float, n> window{};
    for (size_t j = 0; j < n; ++j) {
        const size_t k = j < half.size() ? j : n - 1 - j;
        window[j] = static_cast<float>(half[k]) / static_cast<float>(normaliser);
    }
    return window;
}

constexpr auto kWindow5 = SymmetricWindow<5>({-3, 12, 17}, 35);
constexpr auto kWindow11 = SymmetricWindow<11>({-36, 9, 44, 69, 84, 89}, 429);
constexpr auto kWindow17 = SymmetricWindow<17>({-21, -6, 7, 18, 27, 34, 39, 42, 43}, 323);
constexpr auto kWindow25 =
    SymmetricWindow<25>({-253, -138, -33, 62, 147, 222, 287, 342, 387, 422, 447, 462, 467}, 5175);

constexpr int kChoiceStride = 10;
constexpr char kChoiceTexts[kSmoothingChoices][kChoiceStride] = {"5  pt.", "11 pt.", "17 pt.",
                                                                 "25 pt."};
constexpr char kPrompt[] = "Savitsky-Golay n-point smooth: select n";
constexpr int kBoxX = 200;
constexpr int kBoxY = 70;
constexpr int kBoxWidthChars = 14;

// The window's sum for the points from `first` on (0-based; the window may reach past either
// end, where the end point stands in).
float WindowSum(std::span<const float> c, std::span<const float> x, int first) {
    const int last = static_cast<int>(x.size()) - 1;
    float s = 0.0f;
    for (size_t j = 0; j < c.size(); ++j) {
        s += c[j] * x[static_cast<size_t>(std::clamp(first + static_cast<int>(j), 0, last))];
    }
    return s;
}

// Inside the trace the sums of eight neighbouring points are formed side by side, in the lanes
// of two four-lane vectors, each still from 0 in window order: every lane is the very sum
// WindowSum gives, and the processor forms them together.
typedef float Lanes __attribute__((vector_size(4 * sizeof(float))));
constexpr int kLanes = 4;
constexpr int kBlock = 2 * kLanes;

struct BlockSums {
    Lanes low{};
    Lanes high{};
    float operator[](int k) const { return k < kLanes ? low[k] : high[k - kLanes]; }
};

Lanes LoadLanes(const float* from) {
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

BlockSums WindowSums(std::span<const float> c, const float* window) {
    BlockSums sums;
    for (size_t j = 0; j < c.size(); ++j) {
        sums.low += c[j] * LoadLanes(window + j);
        sums.high += c[j] * LoadLanes(window + j + kLanes);
    }
    return sums;
}

// The sums held back h places: the sum of point i goes in as the sum of point i - h comes out
// into the trace, once every sum that reads point i - h has been formed.
class DelayLine {
  public:
    explicit DelayLine(int length) : length_(length) {}

    void Push(std::span<float> x, int i, float sum) {
        if (full_) {
            x[static_cast<size_t>(i - length_)] = slots_[static_cast<size_t>(read_)];
            read_ = Next(read_);
        }
        slots_[static_cast<size_t>(write_)] = sum;
        write_ = Next(write_);
        full_ = full_ || write_ == 0;
    }

  private:
    int Next(int position) const { return position + 1 == length_ ? 0 : position + 1; }

    std::array<float, kLargestHalf> slots_;
    int length_;
    int write_ = 0;
    int read_ = 0;
    bool full_ = false;
};

}  // namespace

void SmoothTrace(std::span<const float> coefficients, std::span<float> points) {
    const int n = static_cast<int>(coefficients.size());
    if (n < 3 || n > kLargestWindow || n % 2 == 0) {
        throw std::invalid_argument("a smoothing window is odd and of 3 to 25 points");
    }
    const int count = static_cast<int>(points.size());
    if (count < 1) {
        return;
    }
    const int h = (n - 1) / 2;
    DelayLine delay(h);
    // Sums i .. i + kBlock - 1 read points i - h .. i + kBlock - 1 + h, none of which the delay
    // line has written yet: it has written up to point i - 1 - h. Near the ends, where windows
    // reach past the trace, the sums are formed one by one.
    const int lastBlockFirst = count - (n - 1) - kBlock;  // the last block's first window point
    for (int i = 0; i < count + h;) {
        const int first = i - h;
        if (first >= 0 && first <= lastBlockFirst) {
            const BlockSums sums = WindowSums(coefficients, points.data() + first);
            for (int k = 0; k < kBlock; ++k) {
                delay.Push(points, i + k, sums[k]);
            }
            i += kBlock;
        } else {
            delay.Push(points, i, WindowSum(coefficients, points, first));
            ++i;
        }
    }
}

std::span<float> CompleteTrace(Program& p, int axis) {
    const int n = std::clamp(CompletePoints(p.scan), 0, kMaxPoints);
    return std::span<float>(p.traces.values[axis]).subspan(1, static_cast<size_t>(n));
}

std::span<const float> SmoothingCoefficients(int choice) {
    switch (choice) {
        case 1:
            return kWindow11;
        case 2:
            return kWindow17;
        case 3:
            return kWindow25;
        default:
            return kWindow5;
    }
}

void SmoothCommand(Program& p) {
    const int axis = ChooseAxis(p);
    if (p.cancel) {
        return;
    }
    // The box grows out of F1's label for the left axis, the third label for the right one.
    const int key = 2 * axis - 1;
    const GfxRect box = BoxRect(kBoxX, kBoxY, kBoxWidthChars, kSmoothingChoices);
    OpenBoxFromKey(p, key, box);
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kPrompt);
    int choice = p.processing.smoothChoice;
    ListSelect(p, box, kChoiceTexts[0], kChoiceStride, kSmoothingChoices - 1, choice,
               ListDraw::Draw);
    CloseBoxToKey(p, key, box);
    if (p.cancel) {
        return;
    }
    SmoothAxis(p, axis, choice);
}

void SmoothAxis(Program& p, int axis, int choice) {
    p.processing.smoothChoice = static_cast<int16_t>(choice);
    SmoothTrace(SmoothingCoefficients(choice), CompleteTrace(p, axis));
    RedrawTraces(p);
}
