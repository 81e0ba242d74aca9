-- The start script of the launcher test's package: the application runs
-- it once the script modules are open, and the Java shell then asks the
-- scripts what it asks them (PlatformMgr.getSPID, callLua).
QZGlobal_spid = "launcher-0001"
function shellGreeting(from) return "the scripts greet " .. tostring(from) end
