#pragma once

// What a plug-in draws into its window, as the X server sees it: the images put into the
// windows below a host's window by other clients, recorded with the server's RECORD extension.
// (Xlib's headers stay in ImagePuts.cpp: their macros clash with names in JUCE and GoogleTest.)

#include <memory>

/** Counts the images put (core PutImage and MIT-SHM's ShmPutImage requests, from any client)
    into the windows below a top-level window, not into that window itself. */
class ImagePuts
{
public:
    explicit ImagePuts (unsigned long topLevelWindow);
    ~ImagePuts();

    /** Whether the server records: it offers RECORD and the recording started. */
    bool isRecording() const;

    /** How many images have been put into windows below the top-level window since the last
        call (or since the recording started). */
    int take();

private:
    struct Recording;
    std::unique_ptr<Recording> recording;
};
