// The decoded ".DM" header record of the chosen data set.
#pragma once

#include <cstdint>
#include <string>

namespace keldran {

struct MeasurementHeader {
    int16_t HeaderInt0 = 0;
    int16_t HeaderInt1 = 0;
    int16_t HeaderInt2 = 0;
    int16_t TMAmode = 0;
    int16_t Ch0RecSCALE = 0;
    int16_t Ch1RecSCALE = 0;
    int16_t Ch2RecSCALE = 0;
    int16_t Ch3RecSCALE = 0;
    int16_t TMAinitialLength = 0;
    int16_t SamplingTime = 0;
    int16_t RecorderDerivativeTime = 0;
    int16_t HeatingCoolingRate = 0;
    int16_t HeatingCoolingRateUnit = 0;
    int16_t TargetTemperature = 0;
    int16_t HoldTime = 0;
    int16_t HoldTimeUnit = 0;
    int16_t MeasDataPoint = 0;
    std::string MeasMode;  // text members hold exactly their field's bytes after a read
    std::string SampleName;
    float SampleSize = 0;
    std::string SamplePan;
    std::string Atmosphere;
    float HcRateNum = 0;
    float SamplingInterval = 0;
    std::string MeasuredDate;
    std::string MeasuredTime;
    float Ch1ExpRange = 0;
    float Ch2ExpRange = 0;
    std::string OperaterName;
    std::string MeasFileName;
    std::string BlankFileName;
    std::string StandardSampleName;
    std::string comments;
    float TMAstandardSampleCODE = 0;
    std::string DataDiskName;
    std::string UsedSystemVer;

    // Micrometres per channel-1 count; carried over from the last header of mode 1 or 2.
    float Resolution = 0;
};

}  // namespace keldran
