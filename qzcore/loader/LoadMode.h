#pragma once
// How a package reads its local files: on the calling (main) thread, or on
// the background file worker.
enum emLoadMode {
  emLoadSync = 0,
  emLoadAsync = 1,
};
