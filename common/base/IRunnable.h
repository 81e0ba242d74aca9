#pragma once
// The work a QZThread runs. A worker derives from it (virtually where it has
// other bases) and writes run() as a loop that ends once
// QZThread::get_tls_value()->is_interrupted() is true. Objects are destroyed
// through their own types, never through an IRunnable pointer.
class IRunnable {
 public:
  virtual void run() = 0;

 protected:
  ~IRunnable() = default;
};
