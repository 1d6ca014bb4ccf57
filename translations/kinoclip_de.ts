<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AVLib</name>
    <message>
        <source>The folder %1 is on a file system that does not allow running programs (noexec), and loading %2 from memory failed too: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing entry point %1 in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has version %2.%3, expected %4.%5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>libSDL2 has version %1.%2, expected %3.%4.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BatchReplay</name>
    <message>
        <source>There is not enough memory to crop the frames to %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to resize the frames to %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The watermark picture &quot;%1&quot; cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>open a video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show the help page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>play or pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>step one frame forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>step one frame back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>go to the start of the video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>go to a frame by its number or play time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>copy the first-selected frame of the strip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>insert the clipboard&apos;s picture into the strip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete the selected frames of the strip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move the selected frames one place back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move the selected frames one place forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move the selected frames to the front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move the selected frames to the end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A video file (or file: URL) to open; after -- every argument is a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: %1 [options] [file]
Takes still frames out of video files.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.
  --             Every argument after this is a file.

Arguments:
  file           A video file (or file: URL) to open at start.

Keys of the main window:
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContactSheet</name>
    <message>
        <source>Duration %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of columns must be at least 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of rows must be at least 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frames have no size to lay out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image width is too small for %1 columns; it must be at least %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The contact sheet of %1 x %2 pixels is too large; each side can have at most %3 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory for a contact sheet of %1 x %2 pixels.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrameCodecs</name>
    <message>
        <source>The frame has no picture to write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is too large for a BMP file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF encoder failed: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The JPEG encoder failed: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture is too large for a GIF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF colour quantiser could not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF colour quantiser refused the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF colour quantiser failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to write the PNG file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrameExport</name>
    <message>
        <source>Unknown file format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to encode the frame.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrameSource</name>
    <message>
        <source>%1, %2, frame %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GoToFrame</name>
    <message>
        <source>Type a frame number such as 1234 or a play time such as 01:02.345.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame numbers are not known yet; try again in a moment, or type a play time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video has frames 0 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video is only %1 long.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>CANNOT Create DAT File, contact author!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 could not be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create directory error! Please contact the author!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the media library %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preferences file %1 could not be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAtomicFile</name>
    <message>
        <source>a folder of that name exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a symbolic link, which was left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file, and it was left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the file %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the file %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFFPlayer</name>
    <message>
        <source>the media libraries are not loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no picture could be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be played</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such file or an empty file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a media file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no stream information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no video stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the video has no picture size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no decoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the decoder refused the stream</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homepage:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:  </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormChanged</name>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current image has been modified,  save changes?  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes, save it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat the same editing actions for each captured frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The edits could not be repeated on every frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; no frame was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to repeat the edits on every frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replay was cancelled and every frame is as it was before.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormEditKCP</name>
    <message>
        <source>X: %1, Y: %2   Size: %3 X %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X: %1, Y: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: %1 X %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt; Prev</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cropping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resizing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Text Watermark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Image Watermark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index: %1  Size: %2 X %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show next frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show previous frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right click on image to execute crop or cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right click on image to execute resize or cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Captured Frames Selected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormExportFrames</name>
    <message>
        <source>Export captured frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the output folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output file name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name by play time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name each file after its frame&apos;s time in the video, such as movie-00.01.02.345.png</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name by frame number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name each file after its frame&apos;s number in the video, such as movie-1234.png; pictures without one keep their position number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPG quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the output folder at first!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Captured Frames Found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export was cancelled after %1 of %2 files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task completed !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task completed: the files are in %1, as the desktop folder %2 could not be created.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Go to Frame…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame number or play time (such as 1234 or 01:02.345):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture the frame shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the capture under way</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture every few frames, or a frame every few milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Next 10 Frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture the 10 frames after the one shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Next 50 Frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture the 50 frames after the one shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to open a video file to play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of the frame shown, counted from 0 (Ctrl+G goes to a frame)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>select 0 pictures, total 0 pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the selected images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the captured images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set selected image to desktop wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Captured Frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as Animated GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as Thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard 1 captured frame?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard %1 captured frames?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library load failure, please reinstall! The media libraries in %1 could not be loaded: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error 501, Open Video File Failure!
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frame %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frame ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No images found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>select %1 pictures, total %2 pictures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormOptions</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture next </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frames every </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture one frame every  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 second = 1000 millisenconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormSaveGIF</name>
    <message>
        <source>Save As GIF Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Frames:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Animation Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Width : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Height : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Constrain Proportions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Delay : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loops : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(0 means loop forever)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>256 grayscale GIF image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the lower left pixel as the transparent color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower makes a smaller file, higher a picture closer to the frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smaller file (frame differences)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write only what changed from frame to frame (not with Transparent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Estimated file size: about %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Estimated file size: unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify GIF file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF Image (*.gif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task completed! Click [OK] to check it or click [Cancel] to return.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Estimated file size: ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF width and height must be whole numbers from 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to build the GIF image.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormSaveThumb</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Frames:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thumbnails Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label with play time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit all frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 frames do not fit and will be left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG Image File (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Captured Frames Found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Captured Frames Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormSettings</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add time watermark to captured frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFrameCapture</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No frame was captured because no video is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No frame was captured because the end of the video was reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only %1 of the %2 frames were captured because the end of the video was reached.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TImgWMPanel</name>
    <message>
        <source>Image file : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transpance : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All pictures (%1);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSkinArt</name>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Next 10 Frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture Next 50 Frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Still frames out of video files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTextWMPanel</name>
    <message>
        <source>Text : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Name : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Style : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strike Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Color : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transpance : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Top Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the top left of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Top Middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the top middle of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Top Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the top right of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Middle Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle left of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Middle Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the middle right of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Bottom Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom left of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Bottom Middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom middle of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text at Bottom Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a copy of the text at the bottom right of the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TThumbnails</name>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Frame in Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to Last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert External Images ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All images (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserting images ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; cannot be loaded: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVLGIF</name>
    <message>
        <source>The GIF image could not be encoded: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF image could not be encoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A frame could not be reduced to 256 colours (error %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A frame could not be prepared for the GIF image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to build the GIF image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No private folder for the preview page could be made in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preview page %1 could not be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save empty GIF, please contact author (%1)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF width and height must be whole numbers from 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An empty frame cannot be added to the GIF image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The GIF file %1 could not be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TWatermarkTools</name>
    <message>
        <source>Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file &quot;%1&quot; cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoFiles</name>
    <message>
        <source>All Supported Video Files (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a video that can be played.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a video that can be played (%2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Wallpaper</name>
    <message>
        <source>The picture was saved as %1, but nothing on this desktop could make it the wallpaper; installing feh would help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The documents folder is not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WatermarkColors</name>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Olive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Money Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sky Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium Gray</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Kinoclip needs a graphical desktop, and no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
