-- Creates a session with one stereo audio track "Sine" and the plug-in on it, then saves it.
-- Environment: K507_SESSION_DIR, K507_SESSION_NAME.
local dir = os.getenv ("K507_SESSION_DIR")
local name = os.getenv ("K507_SESSION_NAME")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = create_session (dir, name, 48000)
assert (s, "could not create the session")

local tracks = s:new_audio_track (2, 2, nil, 1, "Sine", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local plugin = ARDOUR.LuaAPI.new_plugin (s, "K507 VQH Tape", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "the plug-in is not in Ardour's plug-in cache")
assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "could not insert the plug-in")

print ("parameters", plugin:to_insert ():plugin (0):parameter_count ())
s:save_state ("", false, false, false, false, false)
close_session ()
