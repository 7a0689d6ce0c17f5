// Tables the drawing interface's own files share.
#pragma once

// The shared six-entry quad index table {0, 1, 2, 2, 1, 3}.
extern const short Index4Array[6];
