-- Loads the session, sets the plug-in's parameters (Ardour's normalised 0..1 values) and saves.
-- Environment: K507_SESSION_DIR, K507_SESSION_NAME, K507_PARAMETERS ("index=value,index=value").
local dir = os.getenv ("K507_SESSION_DIR")
local name = os.getenv ("K507_SESSION_NAME")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = load_session (dir, name)
assert (s, "could not load the session")

local track = s:route_by_name ("Sine")
local plugin = track:nth_plugin (0)
assert (not plugin:isnil (), "the plug-in is missing from the track")

for index, value in string.gmatch (os.getenv ("K507_PARAMETERS") or "", "(%d+)=([%d%.]+)") do
  assert (ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)))
end

s:save_state ("", false, false, false, false, false)
close_session ()
