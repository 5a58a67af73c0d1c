# Checks that a Windows executable holds nothing of the test builds' run recorder: the shipped
# program must not write qelv-test.log or name the recorder's log lines.
# Use: cmake -DEXE=<file.exe> -P check-no-recorder.cmake
file(STRINGS ${EXE} recorded REGEX "qelv-test\\.log|^sound: DirectSoundCreate")
if(recorded)
    message(FATAL_ERROR "${EXE} holds the run recorder's texts: ${recorded}")
endif()
message(STATUS "${EXE} records nothing")
