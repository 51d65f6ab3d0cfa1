// Holds the precompiled headers that the window libraries share (core/CMakeLists.txt).
