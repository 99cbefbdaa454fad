#pragma once

namespace kfm {

struct CloudCompareFigure
{
    double medianMs = 0;    // walk, merge and count
    double loadIndexMs = 0; // the index read and every local copy looked for
    int toDownload = 0;
    int indexEntries = 0;
};

// Reads the index and looks for the local copies; walks a listing of `files` files into the working list, merges the
// index's times and counts.
CloudCompareFigure BenchCloudCompare(int files);

} // namespace kfm
