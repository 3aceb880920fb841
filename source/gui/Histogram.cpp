#include "gui/Histogram.h"

#include "gui/lookandfeel/Palette.h"

namespace Gui
{
void Histogram::HistoryBuffer::push (float value) noexcept
{
    if (values.empty())
        return;

    const auto index = writeIndex.load();
    values[(size_t) index] = value;
    writeIndex.store (index + 1 >= (int) values.size() ? 0 : index + 1);
}

Histogram::Histogram (const juce::String& histogramName) : name (histogramName) {}
Histogram::~Histogram() = default;

void Histogram::mouseDown (const juce::MouseEvent&) {}
void Histogram::paint (juce::Graphics&) {}
void Histogram::resized() {}
} // namespace Gui
