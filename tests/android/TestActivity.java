import java.util.HashSet;
import java.util.Set;

// The activity the Java bridge tests call: one method per kind of answer, one that throws, one
// that answers from a thread of its own, and permissions that refuse the camera.
public class TestActivity {
  private final Set<String> granted = new HashSet<>();
  private String last = "";

  public static native void sendToGame(String object, String method, String text);

  public void remember(String text) { last = text; }
  public String recall(String text) { return last + text; }
  public String nothing(String text) { return null; }
  public boolean isEmpty(String text) { return text.isEmpty(); }
  public int codePoints(String text) { return text.codePointCount(0, text.length()); }
  public void fail(String text) { throw new IllegalStateException("refused " + text); }
  public int failInt(String text) { throw new ArithmeticException(); }

  public void ping(String text) {
    Thread worker = new Thread(() -> sendToGame("OrvoBridge", "CallBack", "pong " + text));
    worker.start();
  }

  public boolean hasPermission(String permission) { return granted.contains(permission); }
  public void requestPermission(String permission) {
    if (!permission.endsWith(".CAMERA")) granted.add(permission);
  }
}
