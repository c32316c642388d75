-- Loads the session in a fresh process, prints every parameter of the plug-in as
-- "param <index> <value>" and saves the session again under the snapshot K507_SNAPSHOT.
-- Environment: K507_SESSION_DIR, K507_SESSION_NAME, K507_SNAPSHOT.
local dir = os.getenv ("K507_SESSION_DIR")
local name = os.getenv ("K507_SESSION_NAME")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = load_session (dir, name)
assert (s, "could not load the session")

local plugin = s:route_by_name ("Sine"):nth_plugin (0)
assert (not plugin:isnil (), "the plug-in is missing from the track")
local count = plugin:to_insert ():plugin (0):parameter_count ()
for i = 0, count - 1 do
  print (string.format ("param %d %.6f", i, ARDOUR.LuaAPI.get_processor_param (plugin, i, true)))
end

s:save_state (os.getenv ("K507_SNAPSHOT"), false, false, false, false, false)
close_session ()
