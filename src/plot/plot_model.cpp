#include "plot/plot_model.h"

PlotModel& ThePlotModel() {
  static PlotModel model;
  return model;
}
